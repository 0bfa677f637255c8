// A loopback IPv4 address and port, as given on the command line
// ("127.0.0.1:8080") and as printed once a socket is bound.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orv::service {

struct Endpoint {
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;

  std::string Text() const { return host + ":" + std::to_string(port); }
};

// Parses "A.B.C.D:PORT". Only addresses in 127.0.0.0/8 are accepted: the
// stand-in speaks without encryption and its proxy forwards, so it never
// listens beyond the machine. Port 0 asks for an ephemeral port. On failure
// `error` says what is wrong and `out` is unchanged.
[[nodiscard]] bool ParseEndpoint(std::string_view text, Endpoint& out, std::string& error);

}  // namespace orv::service
