// The push tunnels: every connection of the tunnel port, and those the
// proxy port hands over after a CONNECT, served on the event loop. Keyword
// lines go to the open tunnels of their user; expired sessions get "ERROR".
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "service/net/Connection.h"
#include "service/net/EventLoop.h"
#include "service/net/PortGate.h"
#include "service/store/NoticeStore.h"

namespace orv::service {

class TunnelPeer;

class TunnelServer {
 public:
  explicit TunnelServer(EventLoop& loop) : loop_(loop) {}
  TunnelServer(const TunnelServer&) = delete;
  TunnelServer& operator=(const TunnelServer&) = delete;

  // Serves a tunnel connection; `received` holds bytes already read from
  // it. Loop thread.
  void Adopt(Socket socket, std::string peer, PortSlot slot, std::string received = std::string());
  // Writes each keyword line to every open tunnel of its user. Loop thread.
  void Deliver(const std::vector<Notice>& notices);
  // Writes "ERROR" to the tunnels of these sessions (SHA-256 digests of
  // their ids) and closes them: the client logs in again. Loop thread.
  void EndSessions(const std::vector<std::string>& digests);
  // Number of tunnels that have named a live session and are still open.
  // Any thread.
  std::size_t OpenTunnels() const { return open_.load(std::memory_order_acquire); }

  // A peer's tunnel has opened or closed; called by TunnelPeer.
  void Opened(TunnelPeer& peer);
  void Forget(TunnelPeer& peer);

 private:
  EventLoop& loop_;
  std::unordered_multimap<std::string, TunnelPeer*> byUser_;
  std::atomic<std::size_t> open_{0};
};

}  // namespace orv::service
