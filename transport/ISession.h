#pragma once

#include <cstdint>

#include "events/IEventReporter.h"
#include "events/Request.h"
#include "platform/ResultCodes.h"
#include "transport/IEngineObserver.h"
#include "transport/ITunnel.h"

namespace orv {

// One HTTP exchange per request with the service, and the push tunnel.
// Each exchange belongs to a run: the engine's number for one attempt at
// one event, growing with every attempt.
class ISession {
 public:
  virtual ~ISession() = default;
  // Closes the connection, stops the tunnel, hangs up the bearer.
  virtual void Disconnect() = 0;
  // Serialises the request before it returns (the caller may discard it)
  // and starts the exchange for `run`; the outcome arrives at the observer.
  // A run that was cancelled before its Send is refused: E_FAIL, nothing is
  // sent and nothing reported.
  virtual Result Send(Request& request, std::uint64_t run) = 0;
  virtual void StartTunnel(ITunnelReceiver& receiver) = 0;
  virtual void StopTunnel() = 0;
  // Abandons the exchange of `run` without reporting it, or, when that run
  // has not been sent yet, makes its Send refuse. E_CANCEL_REFUSED when the
  // run's response is already complete and being handed over.
  virtual Result Cancel(std::uint64_t run) = 0;
  virtual Result Initialize(IEngineObserver& observer) = 0;
  // For the engine's end: ends the exchange in progress without reporting
  // it, a connection attempt included, and refuses every later Send
  // (E_FAIL), so that no thread of the engine is held by the network.
  virtual void Close() = 0;
};

}  // namespace orv
