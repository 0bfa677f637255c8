// Reading the line that `orvantide-service serve` prints once its ports are
// bound: "listening http=127.0.0.1:P tunnel=127.0.0.1:P proxy=127.0.0.1:P".
#pragma once

#include <charconv>
#include <string_view>

namespace orv::test {

struct ListeningPorts {
  int http = 0;
  int tunnel = 0;
  int proxy = 0;
};

namespace detail {

// Takes "NAME=127.0.0.1:PORT" from the front of `rest` into `port`.
inline bool TakeAddress(std::string_view& rest, std::string_view name, int& port) {
  const std::string prefix = std::string(name) + "=127.0.0.1:";
  if (rest.substr(0, prefix.size()) != prefix) return false;
  rest.remove_prefix(prefix.size());
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), port);
  if (error != std::errc() || end == rest.data() || port <= 0 || port > 65535) return false;
  rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
  return true;
}

}  // namespace detail

// True, with the three ports, when `line` is exactly a listening line.
inline bool ParseListeningLine(std::string_view line, ListeningPorts& ports) {
  constexpr std::string_view kStart = "listening ";
  if (line.substr(0, kStart.size()) != kStart) return false;
  std::string_view rest = line.substr(kStart.size());
  ListeningPorts parsed;
  if (!detail::TakeAddress(rest, "http", parsed.http) || rest.substr(0, 1) != " ") return false;
  rest.remove_prefix(1);
  if (!detail::TakeAddress(rest, "tunnel", parsed.tunnel) || rest.substr(0, 1) != " ") return false;
  rest.remove_prefix(1);
  if (!detail::TakeAddress(rest, "proxy", parsed.proxy) || !rest.empty()) return false;
  ports = parsed;
  return true;
}

}  // namespace orv::test
