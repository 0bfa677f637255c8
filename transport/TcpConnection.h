// One TCP connection, shared by the session's socket and the push tunnel.
// Every wait is bounded and ends early when another thread shuts the
// connection down. Other threads only ever shut it down (which wakes a
// thread blocked on it); the descriptor is closed when the last user lets
// go of the object, so its number is never reused while a thread still
// waits on it.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>

namespace orv {

class TcpConnection {
 public:
  // Receive's answer when the wait said readable but no byte was there.
  static constexpr int kNothingYet = -2;
  // The usual bound of a connect or a send, in waits of the caller's
  // length: about three minutes with waits of a second.
  static constexpr int kMaxWaits = 179;

  // Takes over `fd`, a non-blocking IPv4 stream socket.
  explicit TcpConnection(int fd) : fd_(fd) {}
  ~TcpConnection();
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  // A new non-blocking IPv4 stream socket for the constructor; -1 (errno
  // tells why) when none can be made.
  static int NewSocket();

  // Ends both directions and any Connect in progress; safe from any thread.
  void Shutdown();
  bool IsShutDown() const { return aborted_; }

  // Connects, waiting at most `maxWaits` times `waitMs` and ending early
  // after Shutdown (also when the connection got through meanwhile). On
  // success the descriptor is made blocking, and a send that cannot go out
  // for `maxWaits` times `waitMs` fails.
  [[nodiscard]] bool Connect(const sockaddr_in& address, int waitMs, int maxWaits);
  // Sends every byte; false when the connection failed or was shut down.
  [[nodiscard]] bool SendAll(const std::uint8_t* data, int length);
  // 1 readable (or closed), 0 nothing within `waitMs` (a negative one waits
  // without end) or a signal came, -1 the wait failed.
  int WaitReadable(int waitMs);
  // Bytes received, 0 when the peer has closed, kNothingYet when nothing
  // was there after all, -1 on failure.
  int Receive(std::uint8_t* buffer, int length);
  // The errno of the last failure (0: the peer closed).
  int LastError() const { return lastError_; }

  std::atomic<bool> connected{false};

 private:
  [[nodiscard]] bool MakeBlocking(long long sendLimitMs);
  bool Failed(int error);

  const int fd_;
  std::atomic<bool> aborted_{false};
  std::atomic<int> lastError_{0};
};

}  // namespace orv
