// A new custom mailbox: address, login name and password; Configure looks
// the server settings up, Server info opens them, Finish submits.
#pragma once

#include <QLineEdit>
#include <QMenu>

#include "ui/UIAccount.h"

namespace orv {

class CustomMailboxStep final : public Screen {
 public:
  CustomMailboxStep(const ScreenContext& context, UIAccount& owner);

 protected:
  void OnCommand(int command) override;
  void OnRequestDone(Result code, MessageParam lParam) override;
  void OnClose() override { menu_->hide(); }

 private:
  void Configure();
  void OpenServerSettings();
  void Finish();
  // Takes the typed address, password and login name into the record.
  bool TakeTyped();
  void ShowRecord();

  QPointer<UIAccount> owner_;
  QLineEdit* address_;
  QLineEdit* login_;
  QLineEdit* password_;
  QMenu* menu_;
  std::string lookedUp_;  // the address of the lookup under way, if one is
};

}  // namespace orv
