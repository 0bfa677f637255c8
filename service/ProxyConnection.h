// The WAP-gateway stand-in: one connection of the proxy port. It forwards
// "CONNECT host:443" (or host:the tunnel port) to the tunnel port (after "HTTP/1.1 200 Connection
// established" and a blank line) and absolute-form POSTs of
// "http://.../mxml.groovy" to the service port. It is no open proxy:
// nothing else is forwarded anywhere.
#pragma once

#include <string>

#include "service/Endpoint.h"
#include "service/HttpLimits.h"
#include "service/ServiceLog.h"
#include "service/StopSignal.h"
#include "service/UniqueFd.h"

namespace orv::service {

struct ProxyTargets {
  Endpoint service;
  Endpoint tunnel;
};

void ServeProxyConnection(UniqueFd connection, const std::string& peer, const ProxyTargets& targets,
                          const HttpLimits& limits, ServiceLog& log, const StopSignal& stop);

}  // namespace orv::service
