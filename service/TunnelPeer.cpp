#include "service/TunnelPeer.h"

#include <sys/socket.h>

#include <cerrno>

#include "platform/Clock.h"
#include "service/PasswordHash.h"
#include "service/TunnelRequest.h"

namespace orv::service {
namespace {

// A client that does not read its lines is dropped before this much waits.
constexpr std::size_t kMaxQueuedBytes = 8192;
constexpr std::size_t kReadPiece = 1024;

}  // namespace

TunnelPeer::TunnelPeer(UniqueFd connection, std::string peer, std::int64_t handshakeDeadlineMs)
    : connection_(std::move(connection)),
      peer_(std::move(peer)),
      deadlineMs_(handshakeDeadlineMs) {}

void TunnelPeer::OnReadable(ServiceContext& context) {
  char piece[kReadPiece];
  const ssize_t n = ::recv(connection_.Get(), piece, sizeof(piece), 0);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  if (n <= 0) {
    if (open_) {
      Close(context.log, "closed by the client");
    } else {
      // A connection that said nothing at all is no fault (port probes).
      if (!in_.empty())
        context.log.Fault(peer_, "tunnel: connection closed inside the request line");
      connection_.Reset();
    }
    return;
  }
  // Once the tunnel is open the client has nothing more to say; what it
  // sends anyway is dropped.
  if (open_) return;
  in_.append(piece, static_cast<std::size_t>(n));
  TakeRequestLine(context);
}

void TunnelPeer::TakeRequestLine(ServiceContext& context) {
  const std::size_t end = in_.find('\n');
  if (end == std::string::npos) {
    if (in_.size() > kMaxTunnelLine + 1) {
      context.log.Fault(
          peer_, "tunnel: request line longer than " + std::to_string(kMaxTunnelLine) + " bytes");
      connection_.Reset();
    }
    return;
  }
  std::string line = in_.substr(0, end);
  in_.clear();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::string sessionId;
  std::string fault;
  if (line.size() > kMaxTunnelLine || !ParseTunnelRequest(line, sessionId, fault)) {
    context.log.Fault(peer_, fault.empty() ? "tunnel: request line too long" : fault);
    connection_.Reset();
    return;
  }
  OpenFor(sessionId, context);
}

void TunnelPeer::OpenFor(const std::string& sessionId, ServiceContext& context) {
  std::string user;
  const Result resolved = context.store.sessions().Resolve(sessionId, user);
  UserRecord record;
  if (resolved == S_OK && context.store.users().Find(user, record) == S_OK &&
      record.state == kUserActive) {
    open_ = true;
    user_ = user;
    digest_ = Sha256Hex(sessionId);
    deadlineMs_ = Clock().SteadyMs() + context.options.keepAliveMs;
    context.log.Info("tunnel: open for " + user_);
    return;
  }
  if (resolved == S_OK || resolved == E_SESSION_INVALID) {
    context.log.Info("tunnel: unknown, expired or disabled session, connection dropped");
  } else {
    context.log.Fault(peer_, "internal: session lookup failed for a tunnel");
  }
  connection_.Reset();
}

void TunnelPeer::OnWritable(ServiceLog& log) {
  while (!out_.empty()) {
    const ssize_t n = ::send(connection_.Get(), out_.data(), out_.size(), MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
      Close(log, "write failed");
      return;
    }
    out_.erase(0, static_cast<std::size_t>(n));
  }
  if (closeWhenSent_) Close(log, "ended by the service");
}

void TunnelPeer::OnTime(std::int64_t nowMs, ServiceContext& context) {
  if (nowMs < deadlineMs_) return;
  if (!open_) {
    context.log.Fault(peer_, "tunnel: no request line within " +
                                 std::to_string(context.options.http.idleMs) + " ms");
    connection_.Reset();
    return;
  }
  SendLine("", context);
}

void TunnelPeer::SendLine(std::string_view line, ServiceContext& context) {
  if (Closed() || !open_ || closeWhenSent_) return;
  if (out_.size() + line.size() + 1 > kMaxQueuedBytes) {
    Close(context.log, "client does not read its lines");
    return;
  }
  out_.append(line).append("\n");
  deadlineMs_ = Clock().SteadyMs() + context.options.keepAliveMs;
  OnWritable(context.log);
}

void TunnelPeer::EndWith(std::string_view line, ServiceContext& context) {
  SendLine(line, context);
  if (Closed()) return;
  closeWhenSent_ = true;
  OnWritable(context.log);
}

void TunnelPeer::Close(ServiceLog& log, const std::string& why) {
  if (Closed()) return;
  log.Info("tunnel: " + (user_.empty() ? std::string("connection") : user_) + " " + why);
  connection_.Reset();
}

}  // namespace orv::service
