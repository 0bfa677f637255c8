#include "ui/UIClientService.h"

#include <QTextCursor>

#include "base/Utf8.h"
#include "events/Events.h"
#include "ui/Commands.h"
#include "ui/FormRows.h"
#include "ui/Prompts.h"

namespace orv {

UIClientService::UIClientService(const ScreenContext& context)
    : Screen(context, kCmdOk, kCmdCancel), description_(new QPlainTextEdit(&body())) {
  QWidget* body = &this->body();
  form::AddHeading(body, IDS_SERVICE_HEADING);
  form::AddLabel(body, IDS_SERVICE_DESCRIPTION, form::kLabelX, form::kFirstRow, 224);
  description_->setObjectName("description");
  description_->setGeometry(form::kLabelX, form::kFirstRow + form::kRowHeight + 4, 224, 180);
  connect(description_, &QPlainTextEdit::textChanged, this, [this] { KeepWithinLimit(); });
  softKeys().SetLeft(Text(IDS_KEY_CANCEL), kCmdCancel);
  softKeys().SetRight(Text(IDS_KEY_OK), kCmdOk);
}

void UIClientService::KeepWithinLimit() {
  const QString text = description_->toPlainText();
  if (text.size() <= kCharacterLimit) return;
  description_->setPlainText(text.left(kCharacterLimit));
  description_->moveCursor(QTextCursor::End);
}

void UIClientService::OnCommand(int command) {
  if (command == kCmdCancel) {
    CloseScreen();
  } else if (command == kCmdOk) {
    Submit();
  }
}

void UIClientService::Submit() {
  const QString text = description_->toPlainText();
  if (text.trimmed().isEmpty()) {
    Notice(this, Text(IDS_SERVICE_EMPTY));
    return;
  }
  std::string utf8 = text.toUtf8().toStdString();
  utf8.resize(Utf8CutBefore(utf8, kByteLimit));
  waitDialog().Start(Text(IDS_WAIT_SERVICE));
  PostPending(std::make_unique<EventErrorReport>(std::move(utf8), 0, window()));
}

void UIClientService::OnRequestDone(Result code, MessageParam) {
  TellOutcome(code, IDS_SERVICE_DONE, IDS_SERVICE_FAILED);
}

}  // namespace orv
