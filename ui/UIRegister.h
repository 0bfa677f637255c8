// The registration screen: user name, password twice, the network choice;
// Exit and Register.
#pragma once

#include "ui/CredentialForm.h"
#include "ui/Screen.h"

namespace orv {

class UIRegister final : public Screen {
 public:
  explicit UIRegister(const ScreenContext& context);
  const CredentialForm& form() const { return form_; }

 protected:
  void OnCommand(int command) override;
  void OnRequestDone(Result code, MessageParam lParam) override;

 private:
  void SignUp();

  CredentialForm form_;
};

}  // namespace orv
