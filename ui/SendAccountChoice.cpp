#include "ui/SendAccountChoice.h"

#include <QLabel>

#include "app/SendAccount.h"
#include "ui/AccountList.h"
#include "ui/Commands.h"
#include "ui/Prompts.h"
#include "ui/StringTable.h"

namespace orv {

SendAccountChoice::SendAccountChoice(const ScreenContext& context,
                                     std::function<void(const MailAccount&)> chosen)
    : Screen(context, kCmdOk, kCmdCancel),
      chosen_(std::move(chosen)),
      list_(NewAccountList(&body(), QRect(4, 36, 232, 200))) {
  auto* label = new QLabel(Text(IDS_CHOOSE_ACCOUNT), &body());
  label->setGeometry(8, 8, 224, 24);
  softKeys().SetLeft(Text(IDS_KEY_CANCEL), kCmdCancel);
  softKeys().SetRight(Text(IDS_KEY_OK), kCmdOk);
  timer_ = context.timers->Make([this] { OnCommand(kCmdCancel); }, /*singleShot=*/true);
}

void SendAccountChoice::Initialize() {
  Screen::Initialize();
  shown_.accounts = settings().Lock()->accounts;
  FillAccountList(list_, shown_.accounts);
  timer_->Start(kTimeoutMs);
}

void SendAccountChoice::OnCommand(int command) {
  if (IsClosed() || shown_.accounts.empty()) return;
  if (command == kCmdOk) {
    Choose();
  } else if (command == kCmdCancel) {
    Finish(*FallbackSendAccount(shown_));
  }
}

void SendAccountChoice::Choose() {
  timer_->Start(kTimeoutMs);
  const int row = CurrentRow(list_);
  if (row < 0) {
    Finish(*FallbackSendAccount(shown_));
    return;
  }
  const MailAccount& account = shown_.accounts[static_cast<std::size_t>(row)];
  if (account.status != 0) {
    Notice(this, Text(IDS_ACCOUNT_CANNOT_SEND));
    return;
  }
  Finish(account);
}

void SendAccountChoice::Finish(const MailAccount& account) {
  timer_->Stop();
  if (chosen_) {
    // Moving the callback out makes it run once. `account` may refer into accounts_, which lives
    // on because CloseScreen defers the deletion.
    auto chosen = std::move(chosen_);
    chosen(account);
  }
  CloseScreen();
}

}  // namespace orv
