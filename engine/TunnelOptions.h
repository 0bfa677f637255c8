// Where the push tunnel connects: values of the installation (site.xml),
// filled in by the application.
#pragma once

#include <string>

namespace orv {

struct TunnelOptions {
  int tunnelPort = 443;                  // on the service host
  std::string proxyHost = "10.0.0.172";  // the WAP gateway's HTTP proxy (CMWAP)
  int proxyPort = 80;
};

}  // namespace orv
