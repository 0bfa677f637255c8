#include "ui/AboutScreen.h"

#include "ui/Commands.h"
#include "ui/StringTable.h"
#include "ui/Theme.h"

namespace orv {

QString AboutLines(const std::string& version) {
  return Text(IDS_ABOUT_PRODUCT) + QString::fromUtf8(version) + "\n" + Text(IDS_ABOUT_FOR) + " " +
         Text(IDS_ABOUT_LINUX) + "\n\n" + Text(IDS_ABOUT_MAKER) + "\n" + Text(IDS_ABOUT_CONTACT);
}

AboutScreen::AboutScreen(const ScreenContext& context)
    : Screen(context, kCmdOk, kCmdCancel), text_(new QLabel(&body())) {
  softKeys().SetLeft(Text(IDS_KEY_BACK), kCmdBack);
  text_->setObjectName("aboutText");
  text_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  text_->setWordWrap(true);
  text_->setGeometry(8, 24, 224, 200);
  auto s = settings().Lock();
  text_->setText(AboutLines(s->clientVersion));
}

void AboutScreen::OnCommand(int command) {
  // The OK and Cancel keys close the screen too, although Back is the soft key it sets.
  if (command == kCmdOk || command == kCmdCancel || command == kCmdBack) CloseScreen();
}

}  // namespace orv
