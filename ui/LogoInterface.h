// The logo that the main window shows at start and exit: the picture at
// (0, 28), 240 x 250, with the product name. Busy, it has no soft keys and
// only waits to be closed; otherwise it offers Log in and Register.
#pragma once

#include <functional>

#include "ui/IUserInterface.h"
#include "ui/Page.h"

namespace orv {

class LogoInterface final : public Page, public IUserInterface {
 public:
  // `login` and `signUp` run when the user picks Log in or Register (the
  // logo closes first).
  LogoInterface(QWidget* host, std::function<void()> login, std::function<void()> signUp);

  void Initialize() override;
  // The logo with Log in and Register.
  void Show(std::function<void()> closed) override;
  // Nothing to withdraw: never refused.
  void CancelRequest(std::function<void(bool refused)> done) override;
  // busy: the logo without soft keys, shown at once; otherwise Show.
  void ShowLogo(bool busy);
  void CloseLogo();
  bool IsShown() const { return !isHidden(); }
  bool IsBusy() const { return busy_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void Pick(int command);

  std::function<void()> login_;
  std::function<void()> signUp_;
  std::function<void()> closed_;
  bool busy_ = false;
};

}  // namespace orv
