// What a control command works with: the running application, the program
// the start-up entry starts, a window of its own for each event it posts
// and waits for, and the end of the client after a reset.
//
// Threads: the commands run on the control server's thread; Close may be
// called from any thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "app/IApplication.h"
#include "device/StartupEntry.h"
#include "events/IEvent.h"
#include "platform/MessageRegistry.h"
#include "platform/ResultCodes.h"

namespace orv::control {

class Context {
 public:
  using MakeEvent = std::function<std::unique_ptr<IEvent>(WindowHandle window)>;

  // `app` is borrowed and outlives the context; `endClient` ends the run.
  Context(IApplication& app, StartupProgram startup, std::function<void()> endClient);
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  IApplication& app() { return app_; }
  const StartupProgram& startup() const { return startup_; }

  // Posts the event `make` builds for a window of its own and waits for
  // its report: the report's result, the engine's refusal of the post, or
  // nothing when the client closes first.
  std::optional<Result> RunEvent(const MakeEvent& make);
  // Ends the client's run (after a reset).
  void EndClient() { endClient_(); }
  // Wakes a waiting RunEvent and makes later ones return nothing at once.
  void Close();

 private:
  IApplication& app_;
  StartupProgram startup_;
  std::function<void()> endClient_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool closed_ = false;
};

}  // namespace orv::control
