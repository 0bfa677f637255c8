/*
 * Checks dotted IPv4 text, turns it into a socket address, and looks up host names. ResolveIpv4
 * passes its result through IsDottedIpv4, so callers get text that meets the same test.
 */
#include "transport/Ipv4.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <vector>

namespace orv {

bool IsDottedIpv4(std::string_view text) {
  if (text.size() < 7 || text.size() > 15) return false;
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    pieces.push_back(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (pieces.size() < 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string_view piece = pieces[i];
    if (piece.empty() || piece.size() > 3) return false;
    int value = 0;
    for (const char c : piece) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    // For "256" the value grows 2, 25, 256 and is refused; three digits at most keep it far from
    // overflow.
    if (value > 255) return false;
  }
  return true;
}

bool Ipv4Address(const std::string& address, int port, sockaddr_in& out) {
  out = sockaddr_in{};
  out.sin_family = AF_INET;
  out.sin_port = htons(static_cast<std::uint16_t>(port));
  // The range test covers the cast above: port 65536 would wrap to 0 there, but the result is
  // false and `out` must not be used.
  return port > 0 && port <= 65535 && ::inet_pton(AF_INET, address.c_str(), &out.sin_addr) == 1;
}

Result ResolveIpv4(const std::string& host, int port, std::string& address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
    return E_FAIL;
  }
  char text[INET_ADDRSTRLEN] = {};
  // The cast holds because the hints ask for AF_INET only.
  const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  const bool ok = ::inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof(text)) != nullptr;
  ::freeaddrinfo(found);
  // `address` is written only on success, so a failed lookup leaves the caller's text unchanged.
  if (!ok || !IsDottedIpv4(text)) return E_FAIL;
  address = text;
  return S_OK;
}

}  // namespace orv
