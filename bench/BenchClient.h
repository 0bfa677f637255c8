// What the benchmarks that speak to `serve` share: starting it, loopback
// connections, session-family requests in the client's own container
// format, waiting for a tunnel line, and percentiles.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchProcess.h"
#include "transport/Container.h"
#include "transport/StreamBuffer.h"

namespace orv::bench {

// Connects to 127.0.0.1:`port`, from the loopback address `from` when given.
inline int Connect(int port, const char* from = nullptr) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (from != nullptr) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (::inet_pton(AF_INET, from, &local.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
      ::close(fd);
      return -1;
    }
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

inline bool SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads until `end` has arrived (or the peer closes, or `timeoutMs` passes).
inline std::string ReadUntil(int fd, const std::string& end, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  std::string got;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (got.find(end) == std::string::npos) {
    const int left = static_cast<int>(MsSince(Clock::now(), deadline));
    pollfd p = {fd, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, left) <= 0) break;
    char piece[4096];
    const ssize_t n = ::read(fd, piece, sizeof(piece));
    if (n <= 0) break;
    got.append(piece, static_cast<std::size_t>(n));
  }
  return got;
}

// Waits for the line `keyword` on `fd`; false after `timeoutMs`.
inline bool AwaitLine(int fd, const std::string& keyword, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  std::string pending;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    std::size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      if (pending.substr(0, end) == keyword) return true;
      pending.erase(0, end + 1);
    }
    const int left = static_cast<int>(MsSince(Clock::now(), deadline));
    pollfd p = {fd, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, left) <= 0) return false;
    char piece[512];
    const ssize_t n = ::recv(fd, piece, sizeof(piece), 0);
    if (n <= 0) return false;
    pending.append(piece, static_cast<std::size_t>(n));
  }
}

// Posts a session-family request (`operation` with text children `fields`)
// on its own connection, with the session `cookie` when not empty. The
// answer's result code, -1 when there was none; `sessionId` receives the
// answer's session id when it has one. `from` as for Connect.
inline int SessionCall(int port, const std::string& operation,
                       const std::vector<std::pair<std::string, std::string>>& fields,
                       const std::string& cookie, std::string* sessionId = nullptr,
                       const char* from = nullptr) {
  Request request;
  tinyxml2::XMLElement* mxml = request.document.NewElement("mxml");
  mxml->SetAttribute("version", "2.0");
  request.document.InsertEndChild(mxml);
  tinyxml2::XMLElement* element = request.document.NewElement("request");
  element->SetAttribute("operation", operation.c_str());
  mxml->InsertEndChild(element);
  for (const auto& [field, text] : fields) {
    tinyxml2::XMLElement* child = request.document.NewElement(field.c_str());
    child->SetText(text.c_str());
    element->InsertEndChild(child);
  }
  std::unique_ptr<StreamBuffer> body;
  if (serialiseRequest(request, body) != S_OK) return -1;
  std::string bytes(static_cast<std::size_t>(body->size()), '\0');
  body->Read(bytes.data(), static_cast<int>(bytes.size()));
  const std::string authority = "127.0.0.1:" + std::to_string(port);
  const int fd = Connect(port, from);
  if (fd < 0) return -1;
  SendAll(fd, "POST http://" + authority + "/mxml.groovy HTTP/1.1\r\nHost: " + authority +
                  (cookie.empty() ? std::string() : "\r\nCookie: JSESSIONID=" + cookie) +
                  "\r\nContent-Length: " + std::to_string(bytes.size()) + "\r\n\r\n" + bytes);
  ::shutdown(fd, SHUT_WR);
  std::string answer = ReadUntil(fd, "\x01\x02\x03never", 60000);
  ::close(fd);
  const std::size_t blank = answer.find("\r\n\r\n");
  if (blank == std::string::npos) return -1;
  const std::string container = answer.substr(blank + 4);
  StreamBuffer reader(2048);
  reader.Write(container.data(), static_cast<int>(container.size()));
  Response response;
  if (readContainer(reader, response) != S_OK) return -1;
  const tinyxml2::XMLElement* id = response.document.FirstChildElement("mxml")
                                       ->FirstChildElement("response")
                                       ->FirstChildElement("sessionid");
  if (sessionId != nullptr && id != nullptr && id->GetText() != nullptr) *sessionId = id->GetText();
  return response.result;
}

struct ServePorts {
  int http = 0;
  int tunnel = 0;
  int proxy = 0;
};

// Starts `binary serve` with `args` (on ports 0) and reads the ports from
// its "listening" line; -1 (said on standard error) when it did not start.
inline pid_t StartServe(const std::string& binary, std::vector<std::string> args,
                        ServePorts& ports) {
  args.insert(args.begin(), {"serve", "--listen", "127.0.0.1:0", "--tunnel", "127.0.0.1:0",
                             "--proxy", "127.0.0.1:0", "--quiet"});
  int out = -1;
  const pid_t serve = Spawn(binary, args, &out);
  const std::string first = serve < 0 ? std::string() : ReadUntil(out, "\n", 10000);
  std::smatch match;
  const std::regex listening(
      R"(http=127\.0\.0\.1:(\d+) tunnel=127\.0\.0\.1:(\d+) proxy=127\.0\.0\.1:(\d+))");
  if (serve < 0 || !std::regex_search(first, match, listening)) {
    std::fprintf(stderr, "serve did not start: %s\n", first.c_str());
    if (serve >= 0) ::kill(serve, SIGKILL);
    return -1;
  }
  ports = {std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3])};
  return serve;
}

inline double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t at = std::min(
      values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())));
  return values[at];
}

}  // namespace orv::bench
