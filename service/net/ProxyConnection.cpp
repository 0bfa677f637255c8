#include "service/net/ProxyConnection.h"

#include "platform/Clock.h"
#include "service/net/HttpConnection.h"
#include "service/net/HttpReply.h"
#include "service/net/ServiceHead.h"

namespace orv::service {
namespace {

constexpr std::string_view kEstablished = "HTTP/1.1 200 Connection established\r\n\r\n";
constexpr std::int64_t kLingerMs = 2000;

}  // namespace

void ProxyConnection::Serve(EventLoop& loop, const ProxyTargets& targets, Socket socket,
                            std::string peer, PortSlot slot) {
  auto connection = std::make_shared<ProxyConnection>(loop, targets, std::move(socket),
                                                      std::move(peer), std::move(slot));
  connection->Register();
  connection->OnBytes();
  connection->OnReadable();
}

ProxyConnection::ProxyConnection(EventLoop& loop, const ProxyTargets& targets, Socket socket,
                                 std::string peer, PortSlot slot)
    : HttpReadingConnection(loop, std::move(socket), std::move(peer), std::move(slot)),
      targets_(targets) {}

bool ProxyConnection::Take() {
  std::string head;
  HttpRequest request;
  HttpFailure failure;
  const ReadState state = reader_.Head(head, failure);
  if (state == ReadState::kMore) return true;
  if (state == ReadState::kFailed || !ParseHttpHead(head, limits_, request, failure)) {
    Fail(failure);
  } else if (request.method == "CONNECT") {
    Connect(request);
  } else if (request.method == "POST") {
    Forward(request, head);
  } else {
    Refuse(405, "proxy: method " + Excerpt(request.method) + " is not forwarded");
  }
  return false;
}

void ProxyConnection::OnTime() {
  if (answered_ || established_) return Close();
  Fail(reader_.Ended(StreamEnd::kTimeout));
}

void ProxyConnection::Fail(const HttpFailure& failure) {
  if (!failure.what.empty()) context_.log.Fault(Peer(), "proxy: " + failure.what);
  if (failure.status == 0) return Close();
  answered_ = true;
  SetDeadline(Clock().SteadyMs() + limits_.idleMs);
  Write(HttpError(failure.status));
}

void ProxyConnection::Refuse(int status, const std::string& what) {
  context_.log.Fault(Peer(), what);
  answered_ = true;
  SetDeadline(Clock().SteadyMs() + limits_.idleMs);
  Write(HttpError(status));
}

void ProxyConnection::Connect(const HttpRequest& request) {
  // The client names the tunnel port it was configured with: 443 by default,
  // or the stand-in's own tunnel port when site.xml points it there.
  const std::size_t colon = request.target.rfind(':');
  const std::string port = colon == std::string::npos ? "" : request.target.substr(colon + 1);
  if (port != "443" && port != std::to_string(targets_.tunnelPort)) {
    return Refuse(403, "proxy: CONNECT " + Excerpt(request.target) +
                           " refused, only the push tunnel's port is forwarded");
  }
  established_ = true;
  SetDeadline(Clock().SteadyMs() + limits_.idleMs);
  Write(kEstablished);
}

void ProxyConnection::Forward(const HttpRequest& request, const std::string& head) {
  if (request.target.rfind("http://", 0) != 0 || !IsServiceTarget(request.target)) {
    return Refuse(403, "proxy: only POSTs of http://.../mxml.groovy are forwarded");
  }
  Socket socket(loop_.io());
  PortSlot slot;
  const std::string peer = Peer();
  const std::shared_ptr<Connection> self = shared_from_this();
  HandOver(socket, slot);
  HttpConnection::Serve(loop_, targets_.endpoint, std::move(socket), peer, std::move(slot),
                        head + "\r\n\r\n" + reader_.TakeBuffered());
}

void ProxyConnection::OnSent() {
  if (answered_) return CloseAfterAnswer(kLingerMs);
  if (!established_) return;
  Socket socket(loop_.io());
  PortSlot slot;
  const std::string peer = Peer();
  const std::shared_ptr<Connection> self = shared_from_this();
  HandOver(socket, slot);
  targets_.tunnel.Adopt(std::move(socket), peer, std::move(slot), reader_.TakeBuffered());
}

}  // namespace orv::service
