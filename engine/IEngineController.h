// How the application drives the engine: its life cycle, the login and the
// push tunnel.
#pragma once

#include "platform/ResultCodes.h"

namespace orv {

class IEngineController {
 public:
  // Starts the session and the operation factory. 0, or the session's
  // failure, or E_OUTOFMEMORY. The engine timer is not started here.
  virtual Result Initialize() = 0;
  // Marks the engine started; 0.
  virtual Result Start() = 0;
  // Ends every thread the engine or its session runs, then frees the session,
  // the factory, the queue and the current event. Safe while an event runs.
  virtual void Uninitialize() = 0;
  // Posts a login built from the settings' user record. ENGINE_BUSY (64)
  // while an event runs; otherwise the result of posting.
  virtual Result Login() = 0;
  // ENGINE_STOP_REFUSED (1) while an event runs. Otherwise the engine is
  // logged out and stopped, its timer stopped, and the session's disconnect
  // (socket, tunnel, bearer) is under way; 0.
  virtual Result Stop() = 0;
  // Logged in or an event running.
  virtual bool IsOnline() = 0;
  // An event running.
  virtual bool IsBusy() = 0;
  // Queue the tunnel's stop or start on the engine's worker thread, in
  // order; they never block the caller.
  virtual void StopTunnel() = 0;
  virtual void StartTunnel() = 0;

 protected:
  ~IEngineController() = default;
};

}  // namespace orv
