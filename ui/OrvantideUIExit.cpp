// Exit, reset and the low-battery alert.
#include "app/ClientReset.h"
#include "config/SettingsChange.h"
#include "ui/OrvantideUI.h"
#include "ui/Prompts.h"
#include "ui/StringTable.h"

namespace orv {

void OrvantideUI::AskExit() {
  Confirm(this, Text(IDS_CONFIRM_EXIT), [this](bool ok) {
    if (ok) Exit();
  });
}

// Nothing may reach the engine or the settings once the application's
// Shutdown has begun: the window leaves the registry (a sender still
// waiting is released without an answer), every page and box closes, and
// Shutdown runs on the dispatcher after what was queued before it, while
// the logo shows.
void OrvantideUI::Exit() {
  if (exiting_) return;
  exiting_ = true;
  statusTimer_->Stop();
  batteryTimer_->Stop();
  verificationTimer_->Stop();
  tray_.Remove();
  MessageRegistry::Instance().Unregister(window_);
  target_->Close();
  DismissPrompts(this);
  CloseOpenScreens();
  wait_->Close();
  if (!IsWindowHidden()) logo_->ShowLogo(true);
  dispatcher_->Finish([this, tasks = tasks_] {
    app_.Shutdown();
    tasks->RunOnUiThread([this] { ExitDone(); });
  });
}

void OrvantideUI::ExitDone() {
  logo_->CloseLogo();
  hide();
  exitDone_ = true;
  if (parts_.exited) parts_.exited();
}

void OrvantideUI::AskReset() {
  Confirm(this, Text(IDS_CONFIRM_RESET), [this](bool ok) {
    if (ok) Reset();
  });
}

// The reset runs on the dispatcher, off the user-interface thread: it
// waits for the settings lock and the mail store.
void OrvantideUI::Reset() {
  dispatcher_->Run([this, tasks = tasks_] {
    const Result reset = ResetClient(app_);
    tasks->RunOnUiThread([this, reset] {
      // Without the store the reset stops after the settings and the
      // client runs on.
      if (reset != S_OK) {
        Notice(this, Text(IDS_RESET_STORE_FAILED));
        return;
      }
      Notice(this, Text(IDS_RESET_DONE), [this] { Exit(); });
    });
  });
}

void OrvantideUI::LowBattery() {
  CloseOpenScreens();
  if (batteryAlert_) return;
  batteryAlert_ = true;
  batteryTimer_->Start(kBatteryAlertMs);
  Confirm(this, Text(IDS_LOW_BATTERY), [this](bool ok) {
    batteryTimer_->Stop();
    batteryAlert_ = false;
    if (ok) {
      Exit();
      return;
    }
    // The setting is off for this run; a failed save is logged.
    static_cast<void>(ChangeSettings(settings_, programDirectory_, [](SettingsEdit& s) {
      s->system.powerLimit = false;
      s.Save({SettingsFile::kConfig});
    }));
    Notice(this, Text(IDS_POWER_LIMIT_CANCELLED));
  });
}

// Nobody answered within 10 seconds: the client closes.
void OrvantideUI::BatteryAlertExpired() {
  batteryAlert_ = false;
  Exit();
}

}  // namespace orv
