#include "service/net/HttpReadingConnection.h"

#include <utility>

#include "platform/Clock.h"

namespace orv::service {

HttpReadingConnection::HttpReadingConnection(EventLoop& loop, Socket socket, std::string peer,
                                             PortSlot slot)
    : Connection(loop, std::move(socket), std::move(peer), std::move(slot)),
      limits_(context_.options.http),
      reader_(limits_) {}

void HttpReadingConnection::OnReadable() {
  for (;;) {
    const std::size_t wanted = reader_.Wanted();
    if (wanted == 0) return;
    switch (Receive(reader_.Buffer(), wanted)) {
      case Received::kData:
        OnBytes();
        if (!Take()) return;
        break;
      case Received::kWouldBlock:
        return WaitReadable();
      case Received::kClosed:
        return Fail(reader_.Ended(StreamEnd::kClosed));
      case Received::kFailed:
        return Fail(reader_.Ended(StreamEnd::kError));
    }
  }
}

void HttpReadingConnection::OnBytes() { SetDeadline(Clock().SteadyMs() + limits_.idleMs); }

}  // namespace orv::service
