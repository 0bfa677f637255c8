/*
 * Builds the text of the about page from three settings strings and shows it in one centred label.
 * The constructor reads the settings once, so the text stays as it was when the screen opened.
 */
#include "ui/AboutScreen.h"

#include "ui/Commands.h"
#include "ui/StringTable.h"
#include "ui/Theme.h"

namespace orv {

QString AboutLines(const std::string& version, const std::string& platform,
                   const std::string& osVersion) {
  // Any other platform name is shown as it stands: "LINUX" with version "6.1" gives "LINUX 6.1".
  QString device = QString::fromUtf8(platform);
  if (platform == "POCKETPC") device = Text(IDS_ABOUT_POCKET_PC);
  if (platform == "SMARTPHONE") device = Text(IDS_ABOUT_SMARTPHONE);
  return Text(IDS_ABOUT_PRODUCT) + QString::fromUtf8(version) + "\n" + Text(IDS_ABOUT_FOR) + " " +
         QString("%1 %2").arg(device, QString::fromUtf8(osVersion)) + "\n\n" +
         Text(IDS_ABOUT_MAKER) + "\n" + Text(IDS_ABOUT_CONTACT);
}

AboutScreen::AboutScreen(const ScreenContext& context)
    : Screen(context, kCmdOk, kCmdCancel), text_(new QLabel(&body())) {
  softKeys().SetLeft(Text(IDS_KEY_BACK), kCmdBack);
  text_->setObjectName("aboutText");
  text_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  text_->setWordWrap(true);
  text_->setGeometry(8, 24, 224, 200);
  auto s = settings().Lock();
  text_->setText(AboutLines(s->clientVersion, s->platform, s->osVersion));
}

void AboutScreen::OnCommand(int command) {
  // The OK and Cancel keys close the screen too, although Back is the soft key it sets.
  if (command == kCmdOk || command == kCmdCancel || command == kCmdBack) CloseScreen();
}

}  // namespace orv
