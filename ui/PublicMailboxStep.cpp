#include "ui/PublicMailboxStep.h"

#include "ui/CredentialForm.h"
#include "ui/FormRows.h"
#include "ui/Prompts.h"

namespace orv {

PublicMailboxStep::PublicMailboxStep(const ScreenContext& context, UIAccount& owner)
    : Screen(context, kCmdFinish, kCmdCancel),
      owner_(&owner),
      mailboxes_(context.settings->Lock()->publicMailboxes),
      domains_(AddChoice(&body(), Text(IDS_FIELD_DOMAIN), 46, "domain")),
      login_(AddTextField(&body(), Text(IDS_FIELD_LOGIN), 78, "login", kAccountFieldLimit)),
      password_(AddTextField(&body(), Text(IDS_FIELD_MAILBOX_PASSWORD), 110, "password",
                             kAccountFieldLimit, /*secret=*/true)),
      menu_(new QMenu(this)) {
  AddHeading(&body(), Text(IDS_NEW_MAILBOX_HEADING));
  for (const PublicMailbox& mailbox : mailboxes_) {
    domains_->addItem(QString::fromUtf8(mailbox.domain));
  }
  domains_->setCurrentIndex(mailboxes_.empty() ? -1 : 0);
  softKeys().SetLeft(Text(IDS_KEY_FINISH), kCmdFinish);
  const auto run = [this](int command) { OnCommand(command); };
  AddCommand(menu_, Text(IDS_KEY_CANCEL), kCmdCancel, run);
  AddCommand(menu_, Text(IDS_KEY_PREVIOUS), kCmdPrevious, run);
  softKeys().SetRightMenu(Text(IDS_KEY_MENU), menu_);
}

void PublicMailboxStep::OnCommand(int command) {
  if (!owner_) return;
  if (command == kCmdFinish) {
    Finish();
  } else if (command == kCmdPrevious) {
    CloseScreen();
  } else if (command == kCmdCancel) {
    owner_->EndEditing();
  }
}

void PublicMailboxStep::Finish() {
  const int index = domains_->currentIndex();
  const PublicMailbox* chosen = index >= 0 && index < static_cast<int>(mailboxes_.size())
                                    ? &mailboxes_[static_cast<std::size_t>(index)]
                                    : nullptr;
  MailAccount& record = owner_->draft();
  const AccountMessage filled = FillPublicAccount(chosen, Utf8(login_), Utf8(password_), record);
  if (filled != AccountMessage::kNone) {
    UIAccount::Tell(this, filled);
    return;
  }
  AccountStep step = CreateAccount(*settings().Lock(), record, kPublicMailbox, window());
  PostWaiting(std::move(step.event), Text(IDS_WAIT_SUBMIT));
}

void PublicMailboxStep::OnRequestDone(Result code, MessageParam) {
  waitDialog().Close();
  if (owner_) owner_->StepDone(this, AccountOperation::kCreate, code);
}

}  // namespace orv
