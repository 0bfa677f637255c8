#pragma once

#include <string>

#include "events/IEventReporter.h"

namespace orv {

// The push tunnel as the session owns it: started after a login with the
// session id, stopped when the session ends.
class ITunnel {
 public:
  virtual ~ITunnel() = default;
  virtual void Start(IEventReporter& receiver, const std::string& sessionId) = 0;
  // Ends the tunnel's connection and wakes every wait; the threads post
  // nothing afterwards. A thread still inside a call that cannot be
  // interrupted (PostEvent, a name lookup) finishes by itself and is joined
  // by the next Start or Stop or when the tunnel is destroyed, so Stop may
  // be called while holding the engine lock.
  virtual void Stop() = 0;
};

}  // namespace orv
