#include "ui/CustomMailboxStep.h"

#include "ui/CredentialForm.h"
#include "ui/FormRows.h"
#include "ui/ServerSettingsStep.h"

namespace orv {

CustomMailboxStep::CustomMailboxStep(const ScreenContext& context, UIAccount& owner)
    : Screen(context, kCmdFinish, kCmdCancel),
      owner_(&owner),
      address_(AddTextField(&body(), Text(IDS_FIELD_ADDRESS), 46, "address", kAccountFieldLimit)),
      login_(AddTextField(&body(), Text(IDS_FIELD_LOGIN), 78, "login", kAccountFieldLimit)),
      password_(AddTextField(&body(), Text(IDS_FIELD_MAILBOX_PASSWORD), 110, "password",
                             kAccountFieldLimit, /*secret=*/true)),
      menu_(new QMenu(this)) {
  AddHeading(&body(), Text(IDS_NEW_MAILBOX_HEADING));
  address_->setText("@");
  softKeys().SetLeft(Text(IDS_KEY_CONFIGURE), kCmdConfigure);
  const auto run = [this](int command) { OnCommand(command); };
  AddCommand(menu_, Text(IDS_KEY_CANCEL), kCmdCancel, run);
  AddCommand(menu_, Text(IDS_KEY_SERVER_INFO), kCmdServerInfo, run);
  AddCommand(menu_, Text(IDS_KEY_FINISH), kCmdFinish, run);
  softKeys().SetRightMenu(Text(IDS_KEY_MENU), menu_);
}

void CustomMailboxStep::OnCommand(int command) {
  if (!owner_) return;
  switch (command) {
    case kCmdConfigure:
      Configure();
      break;
    case kCmdServerInfo:
      OpenServerSettings();
      break;
    case kCmdFinish:
      Finish();
      break;
    case kCmdCancel:
      owner_->EndEditing();
      break;
    default:
      break;
  }
}

void CustomMailboxStep::Configure() {
  AccountStep step = LookUpServerSettings(Utf8(address_), window());
  if (step.event == nullptr) {
    UIAccount::Tell(this, step.message);
    return;
  }
  lookedUp_ = Utf8(address_);
  PostWaiting(std::move(step.event), Text(IDS_WAIT_CONFIGURE));
}

bool CustomMailboxStep::TakeTyped() {
  const AccountMessage taken =
      FillCustomAccount(Utf8(address_), Utf8(login_), Utf8(password_), owner_->draft());
  UIAccount::Tell(this, taken);
  return taken == AccountMessage::kNone;
}

void CustomMailboxStep::OpenServerSettings() {
  if (TakeTyped()) {
    owner_->OpenStep(new ServerSettingsStep(context(), *owner_, ServerSettingsStep::Mode::kNew));
  }
}

void CustomMailboxStep::Finish() {
  if (!TakeTyped()) return;
  AccountStep step = CreateAccount(*settings().Lock(), owner_->draft(), kCustomMailbox, window());
  if (owner_->NothingToPost(this, step)) return;
  lookedUp_.clear();  // a lookup the user cancelled reports nothing
  PostWaiting(std::move(step.event), Text(IDS_WAIT_SUBMIT));
}

void CustomMailboxStep::ShowRecord() {
  const MailAccount& record = owner_->draft();
  address_->setText(QString::fromUtf8(record.address));
  login_->setText(QString::fromUtf8(record.login));
  password_->setText(QString::fromUtf8(record.password));
}

// The lookup fills the record in both cases; a create reports as the
// public step does.
void CustomMailboxStep::OnRequestDone(Result code, MessageParam) {
  waitDialog().Close();
  if (!owner_) return;
  if (!lookedUp_.empty()) {
    const std::string address = std::move(lookedUp_);
    lookedUp_.clear();
    FillFromLookup(*settings().Lock(), address, Utf8(login_), Utf8(password_), owner_->draft());
    ShowRecord();
    UIAccount::Tell(this, ResultMessage(AccountOperation::kLookup, code));
    return;
  }
  owner_->StepDone(this, AccountOperation::kCreate, code);
}

}  // namespace orv
