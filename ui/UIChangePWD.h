// The password change screen: the old, the new and the
// confirmed password, checked in app/PasswordChange's order; the update
// goes to the service, and the screen closes once it is accepted.
#pragma once

#include <QLineEdit>

#include "ui/Screen.h"

namespace orv {

class UIChangePWD final : public Screen {
 public:
  explicit UIChangePWD(const ScreenContext& context);

 protected:
  void OnCommand(int command) override;
  void OnRequestDone(Result code, MessageParam lParam) override;

 private:
  void Change();

  QLineEdit* oldPassword_;
  QLineEdit* newPassword_;
  QLineEdit* confirmation_;
};

}  // namespace orv
