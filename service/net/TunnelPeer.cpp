#include "service/net/TunnelPeer.h"

#include <new>

#include "platform/Clock.h"
#include "service/base/PasswordHash.h"
#include "service/net/TunnelRequest.h"
#include "service/net/TunnelServer.h"

namespace orv::service {
namespace {

// A client that does not read its lines is dropped before this much waits.
constexpr std::size_t kMaxQueuedBytes = 8192;
constexpr std::size_t kReadPiece = 1024;

}  // namespace

TunnelPeer::TunnelPeer(EventLoop& loop, TunnelServer& server, Socket socket, std::string peer,
                       PortSlot slot)
    : Connection(loop, std::move(socket), std::move(peer), std::move(slot)), server_(server) {}

void TunnelPeer::Begin(std::string received) {
  Register();
  SetDeadline(Clock().SteadyMs() + context_.options.http.idleMs);
  in_ = std::move(received);
  TakeRequestLine();
  if (IsOpen() && !resolving_) OnReadable();
}

void TunnelPeer::OnReadable() {
  for (;;) {
    // Once the tunnel is open the client has nothing more to say; what it
    // sends anyway is dropped.
    std::string dropped;
    std::string& into = open_ ? dropped : in_;
    const std::size_t room = open_ ? kReadPiece : kMaxTunnelLine + 2 - in_.size();
    switch (Receive(into, room)) {
      case Received::kData:
        if (open_) break;
        TakeRequestLine();
        if (!IsOpen() || resolving_) return;
        break;
      case Received::kWouldBlock:
        return WaitReadable();
      case Received::kClosed:
      case Received::kFailed:
        if (open_) return CloseWith("closed by the client");
        // A connection that said nothing at all is no fault (port probes).
        if (!in_.empty()) {
          context_.log.Fault(Peer(), "tunnel: connection closed inside the request line");
        }
        return Close();
    }
  }
}

void TunnelPeer::TakeRequestLine() {
  const std::size_t end = in_.find('\n');
  if (end == std::string::npos) {
    if (in_.size() > kMaxTunnelLine + 1) {
      context_.log.Fault(
          Peer(), "tunnel: request line longer than " + std::to_string(kMaxTunnelLine) + " bytes");
      Close();
    }
    return;
  }
  std::string line = in_.substr(0, end);
  in_.clear();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::string sessionId;
  std::string fault;
  if (line.size() > kMaxTunnelLine || !ParseTunnelRequest(line, sessionId, fault)) {
    context_.log.Fault(Peer(), fault.empty() ? "tunnel: request line too long" : fault);
    Close();
    return;
  }
  Resolve(sessionId);
}

// The session lookup writes its time of use, so it runs on a worker; the
// connection reads nothing meanwhile.
void TunnelPeer::Resolve(const std::string& sessionId) {
  resolving_ = true;
  SetDeadline(kNoDeadline);
  ServiceContext& context = context_;
  loop_.Offload(
      [&context, sessionId] {
        Grant grant;
        try {
          grant.resolved = context.store.sessions().Resolve(sessionId, grant.user);
          UserRecord record;
          if (grant.resolved == S_OK && context.store.users().Find(grant.user, record) == S_OK &&
              record.state == kUserActive) {
            grant.active = context.store.notices().Pending(grant.user, grant.pending) == S_OK;
          }
        } catch (const std::bad_alloc&) {
          grant = Grant{};
        }
        return grant;
      },
      [self = std::static_pointer_cast<TunnelPeer>(shared_from_this()),
       sessionId](Grant grant) mutable {
        if (self->IsOpen()) self->Admit(sessionId, std::move(grant));
      });
}

void TunnelPeer::Admit(const std::string& sessionId, Grant grant) {
  resolving_ = false;
  if (!grant.active) {
    if (grant.resolved == S_OK || grant.resolved == E_SESSION_INVALID) {
      context_.log.Info("tunnel: unknown, expired or disabled session, connection dropped");
    } else {
      context_.log.Fault(Peer(), "internal: session lookup failed for a tunnel");
    }
    return Close();
  }
  open_ = true;
  user_ = grant.user;
  digest_ = Sha256Hex(sessionId);
  SetDeadline(Clock().SteadyMs() + context_.options.keepAliveMs);
  context_.log.Info("tunnel: open for " + user_);
  server_.Opened(*this);
  for (const std::string& keyword : grant.pending) SendLine(keyword);
  if (IsOpen()) OnReadable();
}

void TunnelPeer::OnTime() {
  if (!open_) {
    context_.log.Fault(Peer(), "tunnel: no request line within " +
                                   std::to_string(context_.options.http.idleMs) + " ms");
    return Close();
  }
  SendLine("");
}

void TunnelPeer::SendLine(std::string_view line) {
  if (!Open() || closeWhenSent_) return;
  if (Queued() + line.size() + 1 > kMaxQueuedBytes) {
    return CloseWith("client does not read its lines");
  }
  SetDeadline(Clock().SteadyMs() + context_.options.keepAliveMs);
  std::string text(line);
  text.push_back('\n');
  Write(text);
}

void TunnelPeer::EndWith(std::string_view line) {
  SendLine(line);
  if (!Open()) return;
  closeWhenSent_ = true;
  if (!Writing()) CloseWith("ended by the service");
}

void TunnelPeer::OnSent() {
  if (closeWhenSent_) CloseWith("ended by the service");
}

void TunnelPeer::OnWriteFailed() { CloseWith("write failed"); }

void TunnelPeer::CloseWith(const std::string& why) {
  if (!IsOpen()) return;
  context_.log.Info("tunnel: " + (user_.empty() ? std::string("connection") : user_) + " " + why);
  Close();
}

void TunnelPeer::OnClosed() {
  if (open_) server_.Forget(*this);
}

}  // namespace orv::service
