/*
 * Splits the text at its last colon, checks the host and then the port, and fills the result once
 * both have passed.
 */
#include "service/base/Endpoint.h"

#include <arpa/inet.h>

#include <charconv>

namespace orv::service {

bool ParseEndpoint(std::string_view text, Endpoint& out, std::string& error) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) {
    error = "expected HOST:PORT, got '" + std::string(text) + "'";
    return false;
  }
  const std::string host(text.substr(0, colon));
  in_addr address{};
  // inet_pton needs a terminated string, hence the copy of the host part.
  if (::inet_pton(AF_INET, host.c_str(), &address) != 1) {
    error = "'" + host + "' is not an IPv4 address";
    return false;
  }
  if ((ntohl(address.s_addr) >> 24) != 127) {
    error = "'" + host + "' is not a loopback address (127.x.x.x)";
    return false;
  }
  const std::string_view portText = text.substr(colon + 1);
  unsigned port = 0;
  const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  // from_chars stops at the first non-digit, so "80x" parses as 80 and is refused because the end
  // was not reached.
  if (ec != std::errc() || end != portText.data() + portText.size() || port > 65535) {
    error = "'" + std::string(portText) + "' is not a port number (0-65535)";
    return false;
  }
  out.host = host;
  out.port = static_cast<std::uint16_t>(port);
  return true;
}

}  // namespace orv::service
