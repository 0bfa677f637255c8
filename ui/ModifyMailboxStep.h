// The modification of a mailbox: address and login shown, password,
// mailbox name and your name editable; a custom mailbox also opens its
// server settings. A confirmation that changes nothing closes as Cancel.
#pragma once

#include <QLineEdit>
#include <QMenu>

#include "ui/UIAccount.h"

namespace orv {

class ModifyMailboxStep final : public Screen {
 public:
  ModifyMailboxStep(const ScreenContext& context, UIAccount& owner);

 protected:
  void OnCommand(int command) override;
  void OnRequestDone(Result code, MessageParam lParam) override;
  void OnClose() override { menu_->hide(); }

 private:
  void KeepTyped();
  void Submit();

  QPointer<UIAccount> owner_;
  const bool custom_;
  QLineEdit* address_;
  QLineEdit* login_;
  QLineEdit* password_;
  QLineEdit* name_;
  QLineEdit* yourName_;
  QMenu* menu_;
};

}  // namespace orv
