// The serving side of the wake-ups (WakeUp.h): the data directory's
// owner-only datagram socket, read on the event loop.
#pragma once

#include <functional>
#include <string>

#include "platform/ResultCodes.h"
#include "service/net/Connection.h"
#include "service/net/EventLoop.h"

namespace orv::service {

class WakeSocket {
 public:
  explicit WakeSocket(EventLoop& loop) : loop_(loop), socket_(loop.io()) {}
  ~WakeSocket();
  WakeSocket(const WakeSocket&) = delete;
  WakeSocket& operator=(const WakeSocket&) = delete;

  // Binds the socket of `dataDir` and calls `woken` on the loop for every
  // burst of wake-ups. E_FAIL with `error` set when another `serve` already
  // listens there or the socket cannot be made.
  Result Start(const std::string& dataDir, std::function<void()> woken, std::string& error);
  // Stops listening and removes the socket file; loop thread (or once the
  // loop has ended).
  void Close();

 private:
  void Wait();

  EventLoop& loop_;
  Socket socket_;
  std::string path_;
  std::function<void()> woken_;
};

}  // namespace orv::service
