// The choice of the mailbox account that sends a mail, asked by the send
// operation when two or more accounts exist. Without an answer within 5
// seconds it takes the default account, as Cancel does.
#pragma once

#include <QTreeWidget>
#include <functional>
#include <memory>

#include "ui/Screen.h"

namespace orv {

class SendAccountChoice final : public Screen {
 public:
  static constexpr int kTimeoutMs = 5000;

  // `chosen` runs once, with the account to send with, before the screen
  // closes.
  SendAccountChoice(const ScreenContext& context, std::function<void(const MailAccount&)> chosen);

  void Initialize() override;
  QTreeWidget* list() { return list_; }

 protected:
  void OnCommand(int command) override;
  void OnRequestDone(Result, MessageParam) override {}

 private:
  void Choose();
  void Finish(const MailAccount& account);

  std::function<void(const MailAccount&)> chosen_;
  // The accounts as the list shows them.
  SettingsData shown_;
  QTreeWidget* list_;
  std::unique_ptr<IUiTimer> timer_;
};

}  // namespace orv
