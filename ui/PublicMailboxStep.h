// A new public mailbox: the domain from the service's list, the login name
// and the password; Finish submits it.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <vector>

#include "ui/UIAccount.h"

namespace orv {

class PublicMailboxStep final : public Screen {
 public:
  PublicMailboxStep(const ScreenContext& context, UIAccount& owner);
  QComboBox* domains() { return domains_; }

 protected:
  void OnCommand(int command) override;
  void OnRequestDone(Result code, MessageParam lParam) override;
  void OnClose() override { menu_->hide(); }

 private:
  void Finish();

  QPointer<UIAccount> owner_;
  std::vector<PublicMailbox> mailboxes_;  // as the choice shows them
  QComboBox* domains_;
  QLineEdit* login_;
  QLineEdit* password_;
  QMenu* menu_;
};

}  // namespace orv
