#include "ui/AccountKindStep.h"

#include "events/Events.h"
#include "ui/CustomMailboxStep.h"
#include "ui/Pictures.h"
#include "ui/Prompts.h"
#include "ui/PublicMailboxStep.h"

namespace orv {

AccountKindStep::AccountKindStep(const ScreenContext& context, UIAccount& owner)
    : Screen(context, kCmdOk, kCmdCancel), owner_(&owner), kinds_(new QListWidget(&body())) {
  kinds_->setObjectName("kinds");
  kinds_->setGeometry(4, 16, 232, 120);
  kinds_->setIconSize(QSize(40, 40));
  for (StringId text : {IDS_KIND_PUBLIC, IDS_KIND_CUSTOM}) {
    auto* row = new QListWidgetItem(Text(text), kinds_);
    row->setIcon(text == IDS_KIND_PUBLIC ? pictures::ProgramIcon()
                                         : QIcon(pictures::AccountStatus(0)));
    row->setForeground(QColor(0x1c, 0x3f, 0xaa));
    row->setSizeHint(QSize(228, 52));
  }
  kinds_->setCurrentRow(-1);
  QObject::connect(kinds_, &QListWidget::itemClicked, this, [this] { Choose(); });
  softKeys().SetLeft(Text(IDS_KEY_CANCEL), kCmdCancel);
  softKeys().SetRight(Text(IDS_KEY_OK), kCmdOk);
}

void AccountKindStep::OnCommand(int command) {
  if (command == kCmdOk) {
    Choose();
  } else if (command == kCmdCancel && owner_) {
    owner_->EndEditing();
  }
}

void AccountKindStep::Choose() {
  if (!owner_) return;
  const int row = kinds_->currentRow();
  if (row == kCustomRow) {
    owner_->OpenStep(new CustomMailboxStep(context(), *owner_));
  } else if (row == kPublicRow) {
    PostWaiting(std::make_unique<EventFetchMailBox>(window()), Text(IDS_WAIT_PUBLIC_LIST));
  } else {
    Notice(this, Text(IDS_NO_KIND_CHOSEN));
  }
}

void AccountKindStep::OnRequestDone(Result code, MessageParam) {
  waitDialog().Close();
  if (code != S_OK) {
    UIAccount::Tell(this, ResultMessage(AccountOperation::kPublicList, code));
    return;
  }
  if (owner_) owner_->OpenStep(new PublicMailboxStep(context(), *owner_));
}

}  // namespace orv
