// What the screens ask of the main window.
#pragma once

#include <functional>

#include "app/SystemSettingsEditing.h"
#include "platform/MessageRegistry.h"

namespace orv {

class IMainWindow {
 public:
  virtual ~IMainWindow() = default;
  // Runs a command as the menu would (registration asks for 40125).
  virtual void Command(int command) = 0;
  // Sets the exit flag and closes the main window, without asking.
  virtual void CloseMainWindow() = 0;
  // Whether the last login failed for a network reason; clears the flag.
  virtual bool TakeLoginNetworkError() = 0;
  // The mailbox screen opened next starts with a new mailbox.
  virtual void NoteRegistrationFinished() = 0;
  // Whether a registration has just finished; clears the flag (the
  // mailbox screen starts a new mailbox once).
  virtual bool TakeRegistrationFinished() = 0;
  // After a successful login: when the last run failed, clears that flag
  // and asks whether to send an error report, which then carries `window`.
  // `then` runs once this is over (at once when nothing is asked).
  virtual void OfferErrorReport(WindowHandle window, std::function<void()> then) = 0;
  // Starts or stops the service as a changed receive frequency asks, off
  // the user-interface thread.
  virtual void SwitchReception(ReceptionSwitch reception) = 0;
};

}  // namespace orv
