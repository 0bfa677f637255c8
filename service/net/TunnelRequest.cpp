#include "service/net/TunnelRequest.h"

#include <algorithm>

namespace orv::service {
namespace {

constexpr std::string_view kPrefix = "GET /tunnel.groovy?";
constexpr std::size_t kMaxSessionId = 128;

// The bytes a cookie value may hold: visible ASCII but for the quote, the
// comma, the semicolon and the backslash. The session named here is the one
// the client also sends as its JSESSIONID cookie.
bool IsCookieOctet(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  return byte >= 0x21 && byte <= 0x7e && c != '"' && c != ',' && c != ';' && c != '\\';
}

bool Fail(std::string& fault, const char* what) {
  fault = what;
  return false;
}

}  // namespace

bool ParseTunnelRequest(std::string_view line, std::string& sessionId, std::string& fault) {
  if (line.substr(0, kPrefix.size()) != kPrefix) {
    return Fail(fault, "tunnel: request line does not start with \"GET /tunnel.groovy?\"");
  }
  std::string_view query = line.substr(kPrefix.size());
  const std::size_t space = query.find(' ');
  if (space != std::string_view::npos) {
    const std::string_view version = query.substr(space + 1);
    if (version != "HTTP/1.0" && version != "HTTP/1.1") {
      return Fail(fault, "tunnel: unexpected text after the query");
    }
    query = query.substr(0, space);
  }
  bool found = false;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (pair.substr(0, 10) == "sessionid=") {
      if (found) return Fail(fault, "tunnel: more than one sessionid");
      sessionId = std::string(pair.substr(10));
      found = true;
    }
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
  }
  if (!found || sessionId.empty()) return Fail(fault, "tunnel: request line without sessionid");
  if (sessionId.size() > kMaxSessionId) return Fail(fault, "tunnel: sessionid too long");
  if (!std::all_of(sessionId.begin(), sessionId.end(), IsCookieOctet)) {
    return Fail(fault, "tunnel: sessionid with a byte that a cookie cannot carry");
  }
  return true;
}

}  // namespace orv::service
