/*
 * Edits one mailbox through the draft record that the owning UIAccount holds. The constructor
 * fills the fields from the draft, and KeepTyped writes the three editable ones back before the
 * draft is used further, by ModifyAccount or by the server settings step. Submit posts the
 * resulting event and waits, unless the owner reports that there is nothing to post; OnRequestDone
 * passes the result to the owner.
 */
#include "ui/ModifyMailboxStep.h"

#include "ui/CredentialForm.h"
#include "ui/FormRows.h"
#include "ui/ServerSettingsStep.h"

namespace orv {

namespace {

// Labels get 82 pixels here instead of the default 76, and the fields still end at 230 (90 + 140,
// as 84 + 146).
constexpr FormColumns kColumns{8, 90, 140};

QLineEdit* Field(QWidget* body, StringId label, int y, const char* name, const std::string& value,
                 bool secret = false) {
  QLineEdit* field = AddTextField(body, Text(label), y, name, kAccountFieldLimit, secret, kColumns);
  field->setText(QString::fromUtf8(value));
  return field;
}

}  // namespace

ModifyMailboxStep::ModifyMailboxStep(const ScreenContext& context, UIAccount& owner)
    : Screen(context, kCmdOk, kCmdCancel),
      owner_(&owner),
      custom_(owner.draft().mailboxType != kPublicMailbox),
      address_(Field(&body(), IDS_FIELD_MODIFY_ADDRESS, 42, "address", owner.draft().address)),
      login_(Field(&body(), IDS_FIELD_MODIFY_LOGIN, 74, "login", owner.draft().login)),
      password_(Field(&body(), IDS_FIELD_MAILBOX_PASSWORD, 106, "password", owner.draft().password,
                      /*secret=*/true)),
      name_(Field(&body(), IDS_FIELD_MAILBOX_NAME, 138, "name", owner.draft().name)),
      yourName_(Field(&body(), IDS_FIELD_YOUR_NAME, 170, "yourName", owner.draft().displayName)),
      menu_(new QMenu(this)) {
  AddHeading(&body(), Text(IDS_MODIFY_HEADING));
  address_->setReadOnly(true);
  login_->setReadOnly(true);
  // A custom mailbox has three commands for two soft keys, so Cancel and the server settings share
  // the right-hand menu and OK moves to the left.
  if (custom_) {
    softKeys().SetLeft(Text(IDS_KEY_OK), kCmdOk);
    const auto run = [this](int command) { OnCommand(command); };
    AddCommand(menu_, Text(IDS_KEY_CANCEL), kCmdCancel, run);
    AddCommand(menu_, Text(IDS_KEY_SERVER_INFO), kCmdServerInfo, run);
    softKeys().SetRightMenu(Text(IDS_KEY_MENU), menu_);
  } else {
    softKeys().SetLeft(Text(IDS_KEY_CANCEL), kCmdCancel);
    softKeys().SetRight(Text(IDS_KEY_OK), kCmdOk);
  }
}

void ModifyMailboxStep::OnCommand(int command) {
  if (!owner_) return;
  if (command == kCmdOk) {
    Submit();
  } else if (command == kCmdServerInfo && custom_) {
    // The next step is given the same owner and so the same draft; what was typed here must be in
    // it before that step opens.
    KeepTyped();
    owner_->OpenStep(new ServerSettingsStep(context(), *owner_, ServerSettingsStep::Mode::kModify));
  } else if (command == kCmdCancel) {
    owner_->EndEditing();
  }
}

void ModifyMailboxStep::KeepTyped() {
  MailAccount& record = owner_->draft();
  record.password = Utf8(password_);
  record.name = Utf8(name_);
  record.displayName = Utf8(yourName_);
}

void ModifyMailboxStep::Submit() {
  KeepTyped();
  // The settings lock is a temporary that ends with this statement, so it is not held while the
  // owner acts or the wait begins.
  AccountStep step = ModifyAccount(*settings().Lock(), owner_->draft(), window());
  if (owner_->NothingToPost(this, step)) return;
  PostWaiting(std::move(step.event), Text(IDS_WAIT_MODIFY_ACCOUNT));
}

void ModifyMailboxStep::OnRequestDone(Result code, MessageParam) {
  // Closed before the owner is tested, so the busy indicator goes away even when the owner no
  // longer exists.
  waitDialog().Close();
  if (owner_) owner_->StepDone(this, AccountOperation::kChange, code);
}

}  // namespace orv
