/*
 * Lets the user pick a sending account from a list, with a timer that answers in the user's place.
 * Initialize must run before the screen is of use: it copies the accounts, fills the list and
 * starts the timer. OK goes through Choose, while Cancel and the timer take the fallback account;
 * each way out ends in Finish, which stops the timer, reports the account and closes the screen.
 */
#include "ui/SendAccountChoice.h"

#include <QLabel>
#include <algorithm>

#include "ui/AccountList.h"
#include "ui/Commands.h"
#include "ui/Prompts.h"
#include "ui/StringTable.h"

namespace orv {

// A default account wins whatever its status. With no default and statuses 1, 0, 0 the second
// account is returned. The result refers into `accounts` and is valid no longer than that vector.
const MailAccount& FallbackSendAccount(const std::vector<MailAccount>& accounts) {
  auto found = std::find_if(accounts.begin(), accounts.end(),
                            [](const MailAccount& a) { return a.isDefault; });
  if (found == accounts.end()) {
    found = std::find_if(accounts.begin(), accounts.end(),
                         [](const MailAccount& a) { return a.status == 0; });
  }
  return found != accounts.end() ? *found : accounts.front();
}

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
  // A private copy keeps the accounts in step with the list rows even if the settings change while
  // the screen is open.
  accounts_ = settings().Lock()->accounts;
  FillAccountList(list_, accounts_);
  timer_->Start(kTimeoutMs);
}

void SendAccountChoice::OnCommand(int command) {
  // The empty check also protects FallbackSendAccount, whose front() needs at least one account.
  if (IsClosed() || accounts_.empty()) return;
  if (command == kCmdOk) {
    Choose();
  } else if (command == kCmdCancel) {
    Finish(FallbackSendAccount(accounts_));
  }
}

void SendAccountChoice::Choose() {
  // Pressing OK grants a fresh 5 seconds, which matters when the notice below keeps the screen
  // open.
  timer_->Start(kTimeoutMs);
  // The row number indexes accounts_ directly, so the list must hold one top-level item per
  // account in the same order.
  const int row =
      list_->currentItem() != nullptr ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
  if (row < 0) {
    Finish(FallbackSendAccount(accounts_));
    return;
  }
  const MailAccount& account = accounts_[static_cast<std::size_t>(row)];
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
