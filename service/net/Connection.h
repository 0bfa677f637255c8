// What the three kinds of connection (service port, push tunnel, proxy)
// share: one accepted socket on the event loop, the peer's name, its place
// in its port's limits, one deadline on the process clock, and reading and
// writing without blocking. Reads always go on until the socket has
// nothing more before the connection waits again.
#pragma once

#include <boost/asio/posix/stream_descriptor.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "service/net/ClockTimers.h"
#include "service/net/EventLoop.h"
#include "service/net/PortGate.h"

namespace orv::service {

using Socket = boost::asio::posix::stream_descriptor;

constexpr std::int64_t kNoDeadline = INT64_MAX;

enum class Received { kData, kWouldBlock, kClosed, kFailed };

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(EventLoop& loop, Socket socket, std::string peer, PortSlot slot);
  virtual ~Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const std::string& Peer() const { return peer_; }
  bool IsOpen() const { return socket_.is_open(); }
  // Ends the connection at once; its place in the port is given back.
  void Close();
  // Where its place is: the port's gate and the peer's address.
  const PortSlot& Slot() const { return slot_; }
  // Ends the connection to make room for a new one (UnfinishedRequests).
  virtual void GiveWay() { Close(); }

 protected:
  // Joins the loop's open connections; call once, right after making it.
  void Register();
  // Reads what the socket has (at most `limit` bytes) onto `into`.
  Received Receive(std::string& into, std::size_t limit);
  // OnReadable once the socket has bytes or its end to read.
  void WaitReadable();
  // Queues `bytes` and writes what the socket takes now, the rest once it
  // can; OnSent when everything is out. A failed write closes.
  void Write(std::string_view bytes);
  // Writes what the socket takes of `bytes` now, without waiting: a last
  // word before Close.
  void WriteNow(std::string_view bytes);
  bool Writing() const { return !out_.empty(); }
  std::size_t Queued() const { return out_.size(); }
  // OnTime runs once the process clock reaches `deadlineMs` (kNoDeadline:
  // never); a later call replaces the deadline.
  void SetDeadline(std::int64_t deadlineMs);
  // Half-closes after an answer, reads and drops what the peer still sends
  // (for at most `lingerMs` and a bounded amount), then closes, so that the
  // peer reads the whole answer instead of a reset.
  void CloseAfterAnswer(std::int64_t lingerMs);
  // Hands the socket and the place to another connection object; this one
  // is done without closing anything.
  void HandOver(Socket& socket, PortSlot& slot);

  virtual void OnReadable() = 0;
  virtual void OnTime() = 0;
  virtual void OnSent() {}
  virtual void OnWriteFailed() { Close(); }
  virtual void OnClosed() {}

  EventLoop& loop_;
  ServiceContext& context_;

 private:
  void Flush();
  void Drain();
  void Due();
  void Leave();

  Socket socket_;
  const std::string peer_;
  PortSlot slot_;
  std::string out_;
  std::int64_t deadlineMs_ = kNoDeadline;
  ClockTimers::Key timer_;
  bool lingering_ = false;
  std::size_t drained_ = 0;
};

}  // namespace orv::service
