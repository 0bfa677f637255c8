/*
 * Keeps the tray icon's picture and state, and reports taps through a callback. The look and the
 * added flag are tracked even where no tray is available; in that case Add just never shows the
 * icon.
 */
#include "ui/TrayIcon.h"

#include "ui/Pictures.h"
#include "ui/StringTable.h"

namespace orv {

TrayIcon::TrayIcon(bool available, std::function<void()> tapped) : available_(available) {
  icon_.setToolTip(Text(IDS_TRAY_TIP));
  QObject::connect(&icon_, &QSystemTrayIcon::activated,
                   [tapped = std::move(tapped)](QSystemTrayIcon::ActivationReason reason) {
                     // Trigger is a plain click; double clicks, middle clicks and context-menu
                     // requests are ignored.
                     if (reason == QSystemTrayIcon::Trigger && tapped) tapped();
                   });
}

void TrayIcon::Add() {
  SetLook(TrayLook::kNormal);
  added_ = true;
  if (available_) icon_.show();
}

void TrayIcon::SetLook(TrayLook look) {
  look_ = look;
  switch (look) {
    case TrayLook::kNormal:
      icon_.setIcon(pictures::TrayNormal());
      break;
    case TrayLook::kDimmed:
      icon_.setIcon(pictures::TrayDimmed());
      break;
    case TrayLook::kError:
      icon_.setIcon(pictures::TrayError());
      break;
  }
}

void TrayIcon::Remove() {
  added_ = false;
  icon_.hide();
}

}  // namespace orv
