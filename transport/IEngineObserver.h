#pragma once

#include "events/Response.h"
#include "platform/ResultCodes.h"

namespace orv {

// How the session reports an exchange back to the engine.
class IEngineObserver {
 public:
  virtual ~IEngineObserver() = default;
  // The whole request has gone out (I/O thread).
  virtual void OnRequestSent() = 0;
  // The exchange failed below the protocol with a transport code.
  virtual void OnSessionError(Result code) = 0;
  // A complete response (I/O thread); the session keeps ownership.
  virtual void OnResponse(Response& response) = 0;
};

}  // namespace orv
