/*
 * Paints the logo page and runs it in two modes, one with two soft keys and a busy one with none.
 * Show stores the close callback and CloseLogo runs it; a pick closes the page first and then
 * starts the chosen action.
 */
#include "ui/LogoInterface.h"

#include <QPainter>

#include "ui/Commands.h"
#include "ui/Pictures.h"
#include "ui/StringTable.h"
#include "ui/Theme.h"

namespace orv {

namespace {
constexpr QPoint kLogoAt{0, 28};
}  // namespace

LogoInterface::LogoInterface(QWidget* host, std::function<void()> login,
                             std::function<void()> signUp)
    : Page(host), login_(std::move(login)), signUp_(std::move(signUp)) {
  softKeys().onCommand = [this](int command) { Pick(command); };
}

void LogoInterface::Initialize() { busy_ = false; }

void LogoInterface::Show(std::function<void()> closed) {
  closed_ = std::move(closed);
  busy_ = false;
  softKeys().SetLeft(Text(IDS_KEY_LOGIN), kCmdLogin);
  softKeys().SetRight(Text(IDS_KEY_REGISTER), kCmdRegister);
  OpenOver();
  update();
}

void LogoInterface::CancelRequest(std::function<void(bool refused)> done) {
  if (done) done(false);
}

void LogoInterface::ShowLogo(bool busy) {
  if (!busy) {
    // This replaces any stored close callback with none, whereas the busy path below leaves it in
    // place.
    Show(nullptr);
    return;
  }
  busy_ = true;
  softKeys().Clear();
  OpenOver();
  update();
}

void LogoInterface::CloseLogo() {
  // A repeated close ends here, so the callback does not run twice.
  if (isHidden()) return;
  hide();
  if (closed_) {
    // Moved to a local first, so the callback can show the logo again and store a new one while it
    // runs.
    auto closed = std::move(closed_);
    closed();
  }
}

void LogoInterface::Pick(int command) {
  CloseLogo();
  if (command == kCmdLogin && login_) login_();
  if (command == kCmdRegister && signUp_) signUp_();
}

void LogoInterface::paintEvent(QPaintEvent* event) {
  Page::paintEvent(event);
  QPainter painter(this);
  const QPixmap logo = pictures::Logo();
  painter.drawPixmap(QRect(kLogoAt, logo.size()), logo);
  QFont name = theme::HeadingFont();
  name.setPixelSize(26);
  painter.setFont(name);
  painter.setPen(theme::kInk);
  // The name is centred in a 40-pixel band that starts at y = 28 + 196 = 224.
  painter.drawText(QRect(0, kLogoAt.y() + 196, width(), 40), Qt::AlignCenter,
                   Text(IDS_PRODUCT_NAME));
}

}  // namespace orv
