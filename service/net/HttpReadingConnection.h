// What the service port's and the proxy port's connections share: a request
// head (and body) read with an HttpReader within the HTTP limits, and the
// read loop that feeds the reader. Each read that brings bytes sets the next
// deadline (OnBytes); a stream that ends before the reader is done is a
// failure.
#pragma once

#include <string>

#include "service/base/HttpLimits.h"
#include "service/net/Connection.h"
#include "service/net/HttpReader.h"

namespace orv::service {

class HttpReadingConnection : public Connection {
 public:
  HttpReadingConnection(EventLoop& loop, Socket socket, std::string peer, PortSlot slot);

 protected:
  // Reads while the reader wants bytes and Take wants more; waits once the
  // socket has nothing more.
  void OnReadable() final;
  // Takes what the reader has; false once no more bytes are wanted.
  virtual bool Take() = 0;
  // The stream ended before the reader was done.
  virtual void Fail(const HttpFailure& failure) = 0;
  // The deadline after bytes arrived; here the idle time from now.
  virtual void OnBytes();

  const HttpLimits& limits_;
  HttpReader reader_;
};

}  // namespace orv::service
