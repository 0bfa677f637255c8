// The tray icon (identifier 5000, tip "Orvantide") in its three looks. A
// tap on it is reported to the main window as UM_TRAY_NOTIFY (5000, 513).
#pragma once

#include <QSystemTrayIcon>
#include <functional>

namespace orv {

enum class TrayLook { kNormal, kDimmed, kError };

class TrayIcon {
 public:
  // `tapped` runs on a tap; the icon is shown only where a system tray
  // exists (`available`).
  TrayIcon(bool available, std::function<void()> tapped);

  void Add();  // with the normal look
  void SetLook(TrayLook look);
  void Remove();
  TrayLook look() const { return look_; }
  // The picture the desktop shows for the current look.
  QIcon icon() const { return icon_.icon(); }
  bool added() const { return added_; }

 private:
  QSystemTrayIcon icon_;
  const bool available_;
  TrayLook look_ = TrayLook::kNormal;
  bool added_ = false;
};

}  // namespace orv
