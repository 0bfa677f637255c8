#include "service/net/Connection.h"

#include <sys/socket.h>

#include <cerrno>

#include "platform/Clock.h"

namespace orv::service {
namespace {

constexpr std::size_t kPiece = 16384;
constexpr std::size_t kMaxDrainBytes = 256 * 1024;

}  // namespace

Connection::Connection(EventLoop& loop, Socket socket, std::string peer, PortSlot slot)
    : loop_(loop),
      context_(loop.context()),
      socket_(std::move(socket)),
      peer_(std::move(peer)),
      slot_(std::move(slot)) {}

void Connection::Register() { loop_.connections().insert(shared_from_this()); }

void Connection::Close() {
  if (!socket_.is_open()) return;
  const std::shared_ptr<Connection> self = shared_from_this();
  boost::system::error_code ignored;
  socket_.close(ignored);
  Leave();
  OnClosed();
}

void Connection::Leave() {
  loop_.timers().Cancel(timer_);
  timer_ = {};
  deadlineMs_ = kNoDeadline;
  out_.clear();
  slot_.Release();
  loop_.connections().erase(shared_from_this());
}

void Connection::HandOver(Socket& socket, PortSlot& slot) {
  const std::shared_ptr<Connection> self = shared_from_this();
  socket = std::move(socket_);
  slot = std::move(slot_);
  Leave();
}

Received Connection::Receive(std::string& into, std::size_t limit) {
  char piece[kPiece];
  const std::size_t want = limit < kPiece ? limit : kPiece;
  const ssize_t n = ::recv(socket_.native_handle(), piece, want, MSG_DONTWAIT);
  if (n > 0) {
    into.append(piece, static_cast<std::size_t>(n));
    return Received::kData;
  }
  if (n == 0) return Received::kClosed;
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Received::kWouldBlock;
  return Received::kFailed;
}

void Connection::WaitReadable() {
  if (!socket_.is_open()) return;
  socket_.async_wait(Socket::wait_read,
                     [self = shared_from_this()](const boost::system::error_code& error) {
                       if (error || !self->IsOpen()) return;
                       if (self->lingering_) {
                         self->Drain();
                       } else {
                         self->OnReadable();
                       }
                     });
}

void Connection::Write(std::string_view bytes) {
  const bool idle = out_.empty();
  out_.append(bytes);
  if (idle) Flush();
}

void Connection::WriteNow(std::string_view bytes) {
  // A short answer fits the send buffer of a socket that has sent nothing.
  const ssize_t sent =
      ::send(socket_.native_handle(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  static_cast<void>(sent);  // best effort: the connection closes either way
}

void Connection::Flush() {
  while (!out_.empty()) {
    const ssize_t n =
        ::send(socket_.native_handle(), out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      out_.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      socket_.async_wait(Socket::wait_write,
                         [self = shared_from_this()](const boost::system::error_code& error) {
                           if (!error && self->IsOpen()) self->Flush();
                         });
      return;
    }
    out_.clear();
    OnWriteFailed();
    return;
  }
  OnSent();
}

void Connection::SetDeadline(std::int64_t deadlineMs) {
  if (deadlineMs == deadlineMs_) return;
  loop_.timers().Cancel(timer_);
  timer_ = {};
  deadlineMs_ = deadlineMs;
  if (deadlineMs == kNoDeadline || !socket_.is_open()) return;
  timer_ = loop_.timers().Schedule(deadlineMs, [weak = weak_from_this()] {
    if (const std::shared_ptr<Connection> self = weak.lock()) self->Due();
  });
}

void Connection::Due() {
  if (!socket_.is_open() || Clock().SteadyMs() < deadlineMs_) return;
  timer_ = {};
  deadlineMs_ = kNoDeadline;
  if (lingering_) {
    Close();
  } else {
    OnTime();
  }
}

void Connection::CloseAfterAnswer(std::int64_t lingerMs) {
  ::shutdown(socket_.native_handle(), SHUT_WR);
  lingering_ = true;
  SetDeadline(Clock().SteadyMs() + lingerMs);
  Drain();
}

void Connection::Drain() {
  std::string sink;
  for (;;) {
    sink.clear();
    const Received got = Receive(sink, kPiece);
    if (got == Received::kWouldBlock) return WaitReadable();
    if (got != Received::kData) return Close();
    drained_ += sink.size();
    if (drained_ >= kMaxDrainBytes) return Close();
  }
}

}  // namespace orv::service
