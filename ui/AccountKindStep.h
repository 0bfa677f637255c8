// The first step of a new mailbox: public (after the download of the
// service's public mailboxes) or custom.
#pragma once

#include <QListWidget>

#include "ui/UIAccount.h"

namespace orv {

class AccountKindStep final : public Screen {
 public:
  enum Row { kPublicRow = 0, kCustomRow = 1 };

  AccountKindStep(const ScreenContext& context, UIAccount& owner);
  QListWidget* kinds() { return kinds_; }

 protected:
  void OnCommand(int command) override;
  void OnRequestDone(Result code, MessageParam lParam) override;

 private:
  void Choose();

  QPointer<UIAccount> owner_;
  QListWidget* kinds_;
};

}  // namespace orv
