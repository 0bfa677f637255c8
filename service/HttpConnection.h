// Serves one connection of the service port: reads one request within the
// limits, answers it and closes (the client opens a new connection for
// every request). Faults are logged once each and answered with an HTTP
// error where the peer can still read one.
#pragma once

#include <string>

#include "service/HttpLimits.h"
#include "service/MxmlEndpoint.h"
#include "service/ServiceLog.h"
#include "service/StopSignal.h"
#include "service/UniqueFd.h"

namespace orv::service {

void ServeHttpConnection(UniqueFd connection, const std::string& peer, MxmlEndpoint& endpoint,
                         const HttpLimits& limits, ServiceLog& log, const StopSignal& stop);

}  // namespace orv::service
