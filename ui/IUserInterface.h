// The interface of every screen. A screen runs as a non-blocking modal
// page over the main window: Show returns at once and reports the close
// through its callback; the user-interface thread keeps running meanwhile.
#pragma once

#include <functional>

namespace orv {

class IUserInterface {
 public:
  virtual ~IUserInterface() = default;
  // Makes the screen ready: no pending event, its busy indicator prepared;
  // some screens also start an event here.
  virtual void Initialize() = 0;
  // Opens the screen over the main window; `closed` runs once, when it
  // has closed.
  virtual void Show(std::function<void()> closed) = 0;
  // Asks the engine to withdraw the screen's pending event and, unless the
  // engine refuses, forgets it. `done(refused)` runs on the user-interface
  // thread; refused is true when the event is already being carried out.
  virtual void CancelRequest(std::function<void(bool refused)> done) = 0;
};

}  // namespace orv
