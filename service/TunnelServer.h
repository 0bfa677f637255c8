// The push-tunnel port. One thread serves every tunnel connection with
// poll(): it accepts, reads request lines, writes keyword lines handed in
// by Deliver() and the keep-alive lines, and closes what breaks the rules.
#pragma once

#include <poll.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ResultCodes.h"
#include "service/Endpoint.h"
#include "service/NoticeStore.h"
#include "service/ServiceContext.h"
#include "service/StopSignal.h"
#include "service/TunnelPeer.h"
#include "service/UniqueFd.h"
#include "service/Wakeup.h"

namespace orv::service {

class TunnelServer {
 public:
  TunnelServer(ServiceContext& context, const StopSignal& stop);
  ~TunnelServer();
  TunnelServer(const TunnelServer&) = delete;
  TunnelServer& operator=(const TunnelServer&) = delete;

  Result Start(const Endpoint& where, Endpoint& bound, std::string& error);
  // Joins the thread; call after the stop signal has been raised.
  void Join();

  // Writes the keyword line to every open tunnel of the user. Any thread.
  void Deliver(std::vector<Notice> notices);
  // Writes "ERROR" to the tunnels of these sessions (SHA-256 digests of
  // their ids) and closes them: the client logs in again. Any thread.
  void EndSessions(std::vector<std::string> digests);
  // Number of tunnels that have named a live session and are still open.
  std::size_t OpenTunnels() const { return open_.load(std::memory_order_acquire); }

 private:
  void Loop();
  std::vector<pollfd> PollSet() const;
  int TimeoutMs() const;
  void AcceptWaiting();
  void ApplyInbox();
  void Serve(const std::vector<pollfd>& fds);

  ServiceContext& context_;
  const StopSignal& stop_;
  UniqueFd listener_;
  Wakeup wakeup_;
  std::thread thread_;
  std::list<TunnelPeer> peers_;  // the thread's own
  std::atomic<std::size_t> open_{0};

  std::mutex inboxMutex_;
  std::vector<Notice> deliveries_;
  std::vector<std::string> ended_;
};

}  // namespace orv::service
