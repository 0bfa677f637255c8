#pragma once

#include <cstdint>

#include "platform/ResultCodes.h"

namespace orv {

// What the socket reports to the session. OnConnected and connection
// failures arrive on the thread that called Connect; everything else on the
// socket's I/O thread.
class ISessionDataObserver {
 public:
  virtual ~ISessionDataObserver() = default;
  // A piece of up to 1024 received bytes.
  virtual void OnData(const std::uint8_t* bytes, int count) = 0;
  // The piece given to Send has gone out.
  virtual void OnSent() = 0;
  // The exchange failed with E_SOCKET_CONN, E_SOCKET_SEND, E_SOCKET_RECV or
  // E_RECV_TIMEOUT; the connection is closed.
  virtual void OnError(Result code) = 0;
  virtual void OnConnected() = 0;
};

}  // namespace orv
