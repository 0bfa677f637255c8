#pragma once

#include <string>

#include "events/IEventReporter.h"

namespace orv {

// What the tunnel reports to: the events its lines ask for (PostEvent, from
// the tunnel's thread), and that the service has accepted the session.
class ITunnelReceiver : public IEventReporter {
 public:
  // The service answered the tunnel's request with a keyword or a
  // keep-alive line (not "ERROR"): the session it names is in use. Called at
  // most once per tunnel thread, never after Stop has returned.
  virtual void OnSessionAccepted() = 0;
};

// The push tunnel as the session owns it: started after a login with the
// session id, stopped when the session ends.
class ITunnel {
 public:
  virtual ~ITunnel() = default;
  virtual void Start(ITunnelReceiver& receiver, const std::string& sessionId) = 0;
  // Ends the tunnel's connection and wakes every wait; the threads post
  // nothing afterwards. A thread still inside a call that cannot be
  // interrupted (PostEvent, a name lookup) finishes by itself and is joined
  // by the next Start or Stop or when the tunnel is destroyed, so Stop may
  // be called while holding the engine lock.
  virtual void Stop() = 0;
};

}  // namespace orv
