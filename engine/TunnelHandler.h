// The push tunnel that the session owns: Start after each successful login
// in push mode, Stop when the session expires or the engine stops. Each
// Start runs a TunnelWorker on a thread of its own.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "config/Settings.h"
#include "engine/TunnelOptions.h"
#include "engine/TunnelWorker.h"
#include "events/IEventReporter.h"
#include "transport/ITunnel.h"

namespace orv {

class TunnelHandler final : public ITunnel {
 public:
  // `settings` is borrowed: the service host, the connect type, the user
  // record (for the login after "ERROR") and the traffic counters.
  TunnelHandler(Settings& settings, TunnelOptions options);
  // Stops and joins every tunnel thread, waiting also for one that is still
  // inside the receiver's PostEvent.
  ~TunnelHandler() override;
  TunnelHandler(const TunnelHandler&) = delete;
  TunnelHandler& operator=(const TunnelHandler&) = delete;

  // Starts a tunnel thread for `sessionId` with `receiver` (borrowed; it
  // must outlive the handler) for its events. Never blocks on another
  // thread. A thread that has ended (after "ERROR" or Stop) is joined or
  // left to finish its last PostEvent; while a tunnel thread is still
  // serving, Start is refused and logged (that tunnel keeps running). A
  // session id that cannot stand in a request line is refused and logged.
  void Start(ITunnelReceiver& receiver, const std::string& sessionId) override;
  // Ends the tunnel: every wait and connection is interrupted and the
  // threads are joined, promptly. A thread that is inside the receiver's
  // PostEvent (or a name lookup) cannot be interrupted: Stop does not wait
  // for it, so that a caller holding the engine's lock cannot deadlock with
  // it; that thread posts nothing more and is joined later. Safe when not
  // started, twice, and after the thread ended on "ERROR".
  void Stop() override;

 private:
  struct Thread {
    std::unique_ptr<TunnelWorker> worker;
    std::thread thread;
  };
  // Joins the threads whose worker has returned.
  void JoinFinished();

  Settings& settings_;
  const TunnelOptions options_;
  std::mutex mutex_;  // serialises Start and Stop
  std::optional<Thread> current_;
  std::vector<Thread> retired_;  // stopped or ended, not yet joined
};

}  // namespace orv
