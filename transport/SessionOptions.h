#pragma once

#include <string>

#include "config/SiteSettings.h"

namespace orv {

// Values of the session that are settings of the implementation (site.xml):
// the operator WAP gateway's HTTP proxy, used with connect type 1 (CMWAP),
// and the length of one receive wait (the time-out is 179 empty waits).
struct SessionOptions {
  std::string proxyHost = "10.0.0.172";
  int proxyPort = 80;
  int receiveWaitMs = 1000;
};

// The session's options as site.xml (or its defaults) gives them.
inline SessionOptions SessionOptionsFromSite(const SiteSettings& site) {
  SessionOptions options;
  options.proxyHost = site.wapProxyHost;
  options.proxyPort = site.wapProxyPort;
  return options;
}

}  // namespace orv
