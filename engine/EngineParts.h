// What the engine is built from. Everything is reached through an interface,
// so the engine runs against a scripted session and fake operations in tests
// and against the real ones in the program.
#pragma once

#include <functional>
#include <memory>

#include "config/Settings.h"
#include "events/IEventReporter.h"
#include "events/ILogicFactory.h"
#include "events/ServiceState.h"
#include "transport/ISession.h"

namespace orv {

struct EngineParts {
  Settings& settings;   // borrowed; outlives the engine
  ServiceState& state;  // the application's service-state bits; borrowed
  std::unique_ptr<ISession> session;
  // Makes the operation factory; given the engine's event-reporter face.
  std::function<std::unique_ptr<ILogicFactory>(IEventReporter&)> makeFactory;
  // Saves the statistics file; called after every engine timer expiry. May be empty.
  std::function<void()> saveStatistics;
  // A test seam, empty in the program: called on the sending thread, with
  // the engine lock held, after the current event's request is built and
  // before it goes to the session, so that a test can meet the event there.
  std::function<void()> beforeSend = nullptr;
  // Called after every successful login, and after a successful keep-alive
  // when an exchange failed in transport since the last call, on the thread
  // that handled it, with the engine lock held: it must only take note (a
  // leaf lock, a post to another thread) and return. May be empty.
  std::function<void()> serviceReached = nullptr;
};

}  // namespace orv
