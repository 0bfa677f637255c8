// A scripted TCP peer on 127.0.0.1 for the tunnel tests: it plays the
// service (or the WAP gateway's proxy). The test accepts, reads what the
// client sent, writes chosen lines, stays silent or closes. Every call that
// waits has a real-time limit that only guards against a hang.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>

namespace orv::test {

inline sockaddr_in LoopbackAddress(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return address;
}

inline bool Readable(int fd, int timeoutMs) {
  pollfd wait{fd, POLLIN, 0};
  return ::poll(&wait, 1, timeoutMs) == 1;
}

// One accepted connection.
class PeerConnection {
 public:
  explicit PeerConnection(int fd) : fd_(fd) {}
  ~PeerConnection() { Close(); }
  PeerConnection(const PeerConnection&) = delete;
  PeerConnection& operator=(const PeerConnection&) = delete;

  // Everything up to and including `terminator`; what arrived so far when
  // the client closes or nothing comes for `timeoutMs`.
  std::string ReadUntil(std::string_view terminator, int timeoutMs = 5000) {
    std::string got;
    while (got.size() < terminator.size() ||
           got.compare(got.size() - terminator.size(), terminator.size(), terminator) != 0) {
      char byte = 0;
      if (!Readable(fd_, timeoutMs) || ::recv(fd_, &byte, 1, 0) != 1) break;
      got.push_back(byte);
    }
    return got;
  }
  // Reads until the client closes; false when it does not within the limit.
  bool AwaitClosedByClient(std::string* rest = nullptr, int timeoutMs = 5000) {
    for (;;) {
      char buffer[256];
      if (!Readable(fd_, timeoutMs)) return false;
      const ssize_t got = ::recv(fd_, buffer, sizeof(buffer), 0);
      if (got <= 0) return true;
      if (rest != nullptr) rest->append(buffer, static_cast<std::size_t>(got));
    }
  }
  // True while the client has neither closed nor sent anything more.
  bool StillOpen() {
    if (!Readable(fd_, 0)) return true;
    char byte = 0;
    return ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
  }
  void Write(std::string_view text) {
    while (!text.empty()) {
      const ssize_t sent = ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
      if (sent <= 0) return;
      text.remove_prefix(static_cast<std::size_t>(sent));
    }
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// A listening socket on an ephemeral loopback port.
class ScriptedPeer {
 public:
  explicit ScriptedPeer(int backlog = 16) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(0);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(fd_, backlog);
    socklen_t length = sizeof(address);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~ScriptedPeer() { ::close(fd_); }
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

  int port() const { return port_; }
  // The next connection, or null when none comes within the limit.
  std::unique_ptr<PeerConnection> Accept(int timeoutMs = 5000) {
    if (!Readable(fd_, timeoutMs)) return nullptr;
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    return fd < 0 ? nullptr : std::make_unique<PeerConnection>(fd);
  }
  bool HasPendingConnection() { return Readable(fd_, 0); }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A loopback port on which nothing listens: connections are refused.
inline int UnusedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = LoopbackAddress(0);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  socklen_t length = sizeof(address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// Connects a plain client socket (to fill a listener's backlog).
inline int ConnectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = LoopbackAddress(port);
  ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  return fd;
}

}  // namespace orv::test
