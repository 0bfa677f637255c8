// Host-address helpers shared by the session's socket and the push tunnel.
#pragma once

#include <netinet/in.h>

#include <string>
#include <string_view>

#include "platform/ResultCodes.h"

namespace orv {

// True when the text has 7 to 15 characters and its first four pieces split
// at "." exist, are decimal digits only and each lies in 0..255.
bool IsDottedIpv4(std::string_view text);

// The socket address of a dotted IPv4 text and a port; false when either
// is not valid.
bool Ipv4Address(const std::string& address, int port, sockaddr_in& out);

// Resolves a host name to its first IPv4 address as dotted text. IPv4 only:
// the cached address must be a dotted IPv4 text. E_FAIL when the name does
// not resolve.
Result ResolveIpv4(const std::string& host, int port, std::string& address);

}  // namespace orv
