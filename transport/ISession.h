#pragma once

#include "events/IEventReporter.h"
#include "events/Request.h"
#include "platform/ResultCodes.h"
#include "transport/IEngineObserver.h"

namespace orv {

// One HTTP exchange per request with the service, and the push tunnel.
class ISession {
 public:
  virtual ~ISession() = default;
  // Closes the connection, stops the tunnel, hangs up the bearer.
  virtual void Disconnect() = 0;
  // Serialises the request before it returns (the caller may discard it)
  // and starts the exchange; the outcome arrives at the observer.
  virtual Result Send(Request& request) = 0;
  virtual void StartTunnel(IEventReporter& receiver) = 0;
  virtual void StopTunnel() = 0;
  // Abandons the running exchange without reporting it. E_CANCEL_REFUSED
  // when the response is already complete and being handed over.
  virtual Result Cancel() = 0;
  virtual Result Initialize(IEngineObserver& observer) = 0;
};

}  // namespace orv
