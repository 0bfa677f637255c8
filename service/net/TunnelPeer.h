// One connection of the push-tunnel port, on the event loop. First it
// waits, for at most the handshake time, for the request line; a line that
// names a live session (looked up on a worker) opens the tunnel, which then
// gets the user's pending keywords, any other line closes the connection.
// An open tunnel gets keyword lines and, after each quiet keep-alive
// interval, an empty line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "service/net/Connection.h"

namespace orv::service {

class TunnelServer;

class TunnelPeer final : public Connection {
 public:
  TunnelPeer(EventLoop& loop, TunnelServer& server, Socket socket, std::string peer, PortSlot slot);

  // Starts with `received`, bytes already read (by the proxy port).
  void Begin(std::string received);
  bool Open() const { return open_ && IsOpen(); }
  const std::string& User() const { return user_; }
  const std::string& Digest() const { return digest_; }

  // Queues `line` and a line feed; the keep-alive interval starts again.
  void SendLine(std::string_view line);
  // Queues `line` and closes once it has been written.
  void EndWith(std::string_view line);

 private:
  struct Grant {
    Result resolved = E_FAIL;
    bool active = false;
    std::string user;
    std::vector<std::string> pending;
  };

  void OnReadable() override;
  void OnTime() override;
  void OnSent() override;
  void OnWriteFailed() override;
  void OnClosed() override;
  void TakeRequestLine();
  void Resolve(const std::string& sessionId);
  void Admit(const std::string& sessionId, Grant grant);
  void CloseWith(const std::string& why);

  TunnelServer& server_;
  bool resolving_ = false;
  bool open_ = false;
  bool closeWhenSent_ = false;
  std::string in_;
  std::string user_;
  std::string digest_;
};

}  // namespace orv::service
