#pragma once

#include <memory>

#include "events/IEvent.h"
#include "platform/ResultCodes.h"

namespace orv {

// How posters and operations reach the engine.
class IEventReporter {
 public:
  virtual ~IEventReporter() = default;
  // Takes ownership of the event; safe from any thread. E_FAIL for null.
  virtual Result PostEvent(std::unique_ptr<IEvent> event) = 0;
  // `event` is only a handle: the pointer of an event posted earlier.
  virtual Result CancelEvent(const IEvent* event) = 0;
  // The result of a login, registration or keep-alive, reported by its
  // operation while it handles the response (the event is still current).
  virtual void OnOperationResult(Result code) = 0;
};

}  // namespace orv
