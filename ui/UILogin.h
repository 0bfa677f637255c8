// The login screen: user name, password, Auto login, the network choice;
// Exit and Log in. After the first login (or as a different user) it
// posts the initial downloads and waits for the sync settings.
#pragma once

#include "app/Login.h"
#include "ui/CredentialForm.h"
#include "ui/Screen.h"

namespace orv {

class UILogin final : public Screen {
 public:
  explicit UILogin(const ScreenContext& context);

  void Initialize() override;
  const CredentialForm& form() const { return form_; }
  bool userChanged() const { return login_.userChanged(); }
  bool initialDownloadRunning() const { return login_.initialDownloadRunning(); }

 protected:
  void OnCommand(int command) override;
  void OnRequestDone(Result code, MessageParam lParam) override;

 private:
  void LogIn();
  void Failed(Result code);
  void Succeeded();

  CredentialForm form_;
  Login login_;
};

}  // namespace orv
