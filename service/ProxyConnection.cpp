#include "service/ProxyConnection.h"

#include <new>

#include "platform/Clock.h"
#include "service/HttpReader.h"
#include "service/HttpReply.h"
#include "service/Relay.h"
#include "service/ServiceHead.h"
#include "service/SocketIo.h"
#include "service/Sockets.h"

namespace orv::service {
namespace {

constexpr std::string_view kEstablished = "HTTP/1.1 200 Connection established\r\n\r\n";

struct ProxyCall {
  UniqueFd& client;
  const std::string& peer;
  const ProxyTargets& targets;
  const HttpLimits& limits;
  ServiceLog& log;
  const StopSignal& stop;
};

void Refuse(ProxyCall& call, int status, const std::string& what) {
  call.log.Fault(call.peer, what);
  WriteAll(call.client.Get(), HttpError(status), call.stop,
           Clock().SteadyMs() + call.limits.idleMs);
}

bool Reach(ProxyCall& call, const Endpoint& where, const char* what, UniqueFd& upstream) {
  if (ConnectTo(where, call.stop, Clock().SteadyMs() + call.limits.idleMs, upstream) == S_OK) {
    return true;
  }
  Refuse(call, 502, std::string("proxy: cannot reach the ") + what + " port " + where.Text());
  return false;
}

void Tunnel(ProxyCall& call, const HttpRequest& request, HttpReader& reader) {
  // The client names the tunnel port it was configured with: 443 by default,
  // or the stand-in's own tunnel port when site.xml points it there.
  const std::size_t colon = request.target.rfind(':');
  const std::string port = colon == std::string::npos ? "" : request.target.substr(colon + 1);
  if (port != "443" && port != std::to_string(call.targets.tunnel.port)) {
    Refuse(call, 403,
           "proxy: CONNECT " + Excerpt(request.target) +
               " refused, only the push tunnel's port is forwarded");
    return;
  }
  UniqueFd upstream;
  if (!Reach(call, call.targets.tunnel, "tunnel", upstream)) return;
  const IoStatus answered =
      WriteAll(call.client.Get(), kEstablished, call.stop, Clock().SteadyMs() + call.limits.idleMs);
  if (answered != IoStatus::kOk) return;
  // The tunnel sends keep-alives and closes dead peers itself, so the relay
  // has no idle limit of its own.
  RelayBoth(call.client, upstream, reader.TakeBuffered(), call.stop, kNoDeadline);
}

void Forward(ProxyCall& call, const HttpRequest& request, const std::string& head,
             HttpReader& reader) {
  if (request.target.rfind("http://", 0) != 0 || !IsServiceTarget(request.target)) {
    Refuse(call, 403, "proxy: only POSTs of http://.../mxml.groovy are forwarded");
    return;
  }
  UniqueFd upstream;
  if (!Reach(call, call.targets.service, "service", upstream)) return;
  RelayBoth(call.client, upstream, head + "\r\n\r\n" + reader.TakeBuffered(), call.stop,
            call.limits.idleMs);
}

void ServeOne(ProxyCall& call) {
  HttpReader reader(call.client.Get(), call.stop, call.limits);
  std::string head;
  HttpRequest request;
  HttpFailure failure;
  if (!reader.ReadHead(head, failure) || !ParseHttpHead(head, call.limits, request, failure)) {
    if (!failure.what.empty()) call.log.Fault(call.peer, "proxy: " + failure.what);
    if (failure.status != 0) {
      WriteAll(call.client.Get(), HttpError(failure.status), call.stop,
               Clock().SteadyMs() + call.limits.idleMs);
    }
    return;
  }
  if (request.method == "CONNECT") return Tunnel(call, request, reader);
  if (request.method == "POST") return Forward(call, request, head, reader);
  Refuse(call, 405, "proxy: method " + Excerpt(request.method) + " is not forwarded");
}

}  // namespace

void ServeProxyConnection(UniqueFd connection, const std::string& peer, const ProxyTargets& targets,
                          const HttpLimits& limits, ServiceLog& log, const StopSignal& stop) {
  ProxyCall call{connection, peer, targets, limits, log, stop};
  try {
    ServeOne(call);
  } catch (const std::bad_alloc&) {
    log.Fault(peer, "internal: out of memory in the proxy");
  }
}

}  // namespace orv::service
