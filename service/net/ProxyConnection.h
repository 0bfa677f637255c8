// The WAP-gateway stand-in: one connection of the proxy port. It reads the
// request head and hands the connection over inside this process:
// "CONNECT host:443" (or host:the tunnel port) becomes a push tunnel after
// "HTTP/1.1 200 Connection established" and a blank line, an absolute-form
// POST of "http://.../mxml.groovy" becomes a request of the service port.
// For the client this is what forwarding to those ports would be, without a
// second socket or a relay. It is no open proxy: nothing else is served.
#pragma once

#include <cstdint>
#include <string>

#include "service/net/HttpReadingConnection.h"
#include "service/net/MxmlEndpoint.h"
#include "service/net/TunnelServer.h"

namespace orv::service {

// Where the proxy hands its connections.
struct ProxyTargets {
  TunnelServer& tunnel;
  MxmlEndpoint& endpoint;
  std::uint16_t tunnelPort;  // the bound tunnel port, accepted in CONNECT
};

class ProxyConnection final : public HttpReadingConnection {
 public:
  static void Serve(EventLoop& loop, const ProxyTargets& targets, Socket socket, std::string peer,
                    PortSlot slot);

  ProxyConnection(EventLoop& loop, const ProxyTargets& targets, Socket socket, std::string peer,
                  PortSlot slot);

 private:
  void OnTime() override;
  void OnSent() override;
  bool Take() override;
  void Fail(const HttpFailure& failure) override;
  void Refuse(int status, const std::string& what);
  void Connect(const HttpRequest& request);
  void Forward(const HttpRequest& request, const std::string& head);

  const ProxyTargets& targets_;
  bool established_ = false;  // the 200 answer to CONNECT is being written
  bool answered_ = false;     // an error answer is being written
};

}  // namespace orv::service
