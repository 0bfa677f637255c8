// One TCP connection of the socket. Other threads only ever shut it down
// (which wakes a thread blocked on it); the descriptor is closed when the
// last user lets go of the object, so its number is never reused while a
// thread still waits on it.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>

namespace orv {

class TcpConnection {
 public:
  // Takes over `fd`, a non-blocking IPv4 stream socket.
  explicit TcpConnection(int fd) : fd_(fd) {}
  ~TcpConnection();
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  // Ends both directions and any Connect in progress; safe from any thread.
  void Shutdown();

  // Connects, waiting at most `maxWaits` times `waitMs` and ending early
  // after Shutdown. On success the descriptor is made blocking, and a send
  // that cannot go out for `maxWaits` times `waitMs` fails.
  bool Connect(const sockaddr_in& address, int waitMs, int maxWaits);
  // Sends every byte; false when the connection failed or was shut down.
  bool SendAll(const std::uint8_t* data, int length);
  // 1 readable (or closed), 0 nothing within `waitMs`, -1 the wait failed.
  int WaitReadable(int waitMs);
  // Bytes received, 0 when the peer has closed (or nothing was there after
  // all), -1 on failure.
  int Receive(std::uint8_t* buffer, int length);

  std::atomic<bool> connected{false};

 private:
  bool MakeBlocking(long long sendLimitMs);

  const int fd_;
  std::atomic<bool> aborted_{false};
};

}  // namespace orv
