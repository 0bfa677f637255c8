#pragma once

#include <string>

#include "engine/IEventReporter.h"

namespace orv {

// The push tunnel as the session owns it: started after a login with the
// session id, stopped when the session ends.
class ITunnel {
 public:
  virtual ~ITunnel() = default;
  virtual void Start(IEventReporter& receiver, const std::string& sessionId) = 0;
  // Returns once the tunnel's threads have ended.
  virtual void Stop() = 0;
};

}  // namespace orv
