// The one line a push-tunnel client sends:
//   "GET /tunnel.groovy?sessionid=ID" ["&nettype=proxy"] CR LF
// (no protocol version, no header lines).
#pragma once

#include <string>
#include <string_view>

namespace orv::service {

// Longest request line accepted, without its line end.
constexpr std::size_t kMaxTunnelLine = 512;

// Reads the session id from `line` (its CR LF already removed). False with
// `fault` naming what is wrong.
[[nodiscard]] bool ParseTunnelRequest(std::string_view line, std::string& sessionId,
                                      std::string& fault);

}  // namespace orv::service
