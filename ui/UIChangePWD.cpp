#include "ui/UIChangePWD.h"

#include "app/PasswordChange.h"
#include "base/CredentialRules.h"
#include "ui/Commands.h"
#include "ui/CredentialForm.h"
#include "ui/FormRows.h"
#include "ui/Prompts.h"

namespace orv {
namespace {

constexpr int kFieldX = 84;

StringId FaultText(PasswordChangeFault fault) {
  switch (fault) {
    case PasswordChangeFault::kNewEmpty:
      return IDS_NEW_PASSWORD_EMPTY;
    case PasswordChangeFault::kConfirmationEmpty:
      return IDS_CONFIRM_PASSWORD_EMPTY;
    case PasswordChangeFault::kConfirmationMismatch:
      return IDS_CONFIRMATION_WRONG;
    case PasswordChangeFault::kOldWrong:
      return IDS_OLD_PASSWORD_WRONG;
    case PasswordChangeFault::kOldFormat:
    case PasswordChangeFault::kNewFormat:
    case PasswordChangeFault::kNone:
      break;
  }
  return IDS_PASSWORD_FORMAT;
}

}  // namespace

UIChangePWD::UIChangePWD(const ScreenContext& context) : Screen(context, kCmdOk, kCmdCancel) {
  QWidget* body = &this->body();
  form::AddHeading(body, IDS_PASSWORD_HEADING);
  int y = form::kFirstRow + 8;
  const auto addField = [&](StringId label, const char* name) {
    form::AddLabel(body, label, form::kLabelX, y, kFieldX - form::kLabelX);
    auto* field = new QLineEdit(body);
    field->setObjectName(name);
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(kCredentialFieldLimit);
    field->setGeometry(kFieldX, y, 146, form::kRowHeight);
    y += form::kRowStep + 2;
    return field;
  };
  oldPassword_ = addField(IDS_OLD_PASSWORD_LABEL, "oldPassword");
  newPassword_ = addField(IDS_NEW_PASSWORD_LABEL, "newPassword");
  confirmation_ = addField(IDS_CONFIRM_PASSWORD_LABEL, "confirmation");
  softKeys().SetLeft(Text(IDS_KEY_CANCEL), kCmdCancel);
  softKeys().SetRight(Text(IDS_KEY_OK), kCmdOk);
}

void UIChangePWD::OnCommand(int command) {
  if (command == kCmdCancel) {
    CloseScreen();
  } else if (command == kCmdOk) {
    Change();
  }
}

void UIChangePWD::Change() {
  const std::string newPassword = Utf8(newPassword_);
  const PasswordChangeFault fault =
      CheckPasswordChange(settings(), Utf8(oldPassword_), newPassword, Utf8(confirmation_));
  if (fault != PasswordChangeFault::kNone) {
    Notice(this, Text(FaultText(fault)));
    return;
  }
  waitDialog().Start(Text(IDS_WAIT_PASSWORD));
  PostPending(PasswordUpdate(newPassword, window()));
}

void UIChangePWD::OnRequestDone(Result code, MessageParam) {
  TellOutcome(code, IDS_CHANGE_DONE, IDS_CHANGE_FAILED);
}

}  // namespace orv
