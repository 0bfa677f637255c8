// What the benchmarks that play the client over loopback share: sockets
// (from a chosen 127.x address), mxml requests with the client's own
// container code, push tunnels and their lines, percentiles.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchProcess.h"
#include "transport/Container.h"
#include "transport/StreamBuffer.h"

namespace orv::bench {

using Clock = std::chrono::steady_clock;

struct Ports {
  int http = 0;
  int tunnel = 0;
  int proxy = 0;
};

inline int Connect(int port, const char* from = nullptr) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (from != nullptr) {
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &source.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof(source)) != 0) {
      ::close(fd);
      return -1;
    }
  }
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

// One mxml request OPERATION with text `fields` POSTed to the service port
// (with the session's cookie when `session` is not empty); the answer's
// container, or false.
inline bool Call(int port, const char* operation,
                 const std::vector<std::pair<std::string, std::string>>& fields,
                 const std::string& session, orv::Response& response, const char* from = nullptr) {
  orv::Request request;
  tinyxml2::XMLElement* mxml = request.document.NewElement("mxml");
  mxml->SetAttribute("version", "2.0");
  request.document.InsertEndChild(mxml);
  tinyxml2::XMLElement* element = request.document.NewElement("request");
  element->SetAttribute("operation", operation);
  mxml->InsertEndChild(element);
  for (const auto& [field, text] : fields) {
    tinyxml2::XMLElement* child = request.document.NewElement(field.c_str());
    child->SetText(text.c_str());
    element->InsertEndChild(child);
  }
  std::unique_ptr<orv::StreamBuffer> body;
  if (orv::serialiseRequest(request, body) != orv::S_OK) return false;
  std::string bytes(static_cast<std::size_t>(body->size()), '\0');
  body->Read(bytes.data(), static_cast<int>(bytes.size()));
  const std::string authority = "127.0.0.1:" + std::to_string(port);
  const int fd = Connect(port, from);
  if (fd < 0) return false;
  SendAll(fd, "POST http://" + authority + "/mxml.groovy HTTP/1.1\r\nHost: " + authority +
                  (session.empty() ? "" : "\r\nCookie: JSESSIONID=" + session) +
                  "\r\nContent-Length: " + std::to_string(bytes.size()) + "\r\n\r\n" + bytes);
  ::shutdown(fd, SHUT_WR);
  std::string answer = ReadUntil(fd, "\x01\x02\x03never", 60000);
  ::close(fd);
  const std::size_t blank = answer.find("\r\n\r\n");
  if (blank == std::string::npos) return false;
  const std::string container = answer.substr(blank + 4);
  orv::StreamBuffer reader(2048);
  reader.Write(container.data(), static_cast<int>(container.size()));
  return orv::readContainer(reader, response) == orv::S_OK;
}

// Registers `name` and returns its session id ("" when that failed).
// The session id an answer gives ("" when it gives none).
inline std::string SessionIdOf(const orv::Response& response) {
  const tinyxml2::XMLElement* id = response.document.FirstChildElement("mxml")
                                       ->FirstChildElement("response")
                                       ->FirstChildElement("sessionid");
  return id != nullptr && id->GetText() != nullptr ? id->GetText() : "";
}

// One request as Call makes it; its result code (-1 without an answer),
// and the session id it gave into `sessionId`.
inline int SessionCall(int port, const std::string& operation,
                       const std::vector<std::pair<std::string, std::string>>& fields,
                       const std::string& cookie, std::string* sessionId = nullptr,
                       const char* from = nullptr) {
  orv::Response response;
  if (!Call(port, operation.c_str(), fields, cookie, response, from)) return -1;
  if (sessionId != nullptr && !SessionIdOf(response).empty()) *sessionId = SessionIdOf(response);
  return response.result;
}

inline std::string Register(int port, const std::string& name) {
  orv::Response response;
  if (!Call(port, "Register", {{"username", name}, {"password", "bench-pw"}}, "", response) ||
      response.result != 0) {
    return "";
  }
  return SessionIdOf(response);
}

inline int OpenTunnel(const Ports& ports, const std::string& session, bool proxied) {
  const int fd = Connect(proxied ? ports.proxy : ports.tunnel);
  if (fd < 0) return -1;
  if (proxied) {
    SendAll(fd, "CONNECT mail.example.com:443 HTTP/1.1\r\nUser-Agent: Orvantide Client\r\n\r\n");
    if (ReadUntil(fd, "\r\n\r\n", 10000).find("200") == std::string::npos) {
      ::close(fd);
      return -1;
    }
  }
  const std::string line =
      "GET /tunnel.groovy?sessionid=" + session + (proxied ? "&nettype=proxy" : "") + "\r\n";
  if (!SendAll(fd, line)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

inline void DrainNow(int fd) {
  char piece[4096];
  while (::recv(fd, piece, sizeof(piece), MSG_DONTWAIT) > 0) {
  }
}

// Waits for the line `keyword` on `fd`; false after `timeoutMs`.
inline bool AwaitLine(int fd, const std::string& keyword, int timeoutMs) {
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

inline double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t at = std::min(
      values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())));
  return values[at];
}

// Raises the soft descriptor limit to the hard one (`serve` inherits it).
inline void RaiseDescriptorLimit() {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

// The ports of the line `serve` prints once it listens.
inline bool ParseListening(const std::string& line, Ports& ports) {
  std::smatch match;
  const std::regex listening(
      R"(http=127\.0\.0\.1:(\d+) tunnel=127\.0\.0\.1:(\d+) proxy=127\.0\.0\.1:(\d+))");
  if (!std::regex_search(line, match, listening)) return false;
  ports = Ports{std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3])};
  return true;
}

// Starts `serve --data DATA` on ephemeral loopback ports, quiet, with
// `extra` arguments, and reads its ports from the line it prints; -1 (and
// a line on stderr) when it did not start.
inline pid_t StartServe(const std::string& binary, const std::string& data,
                        const std::vector<std::string>& extra, Ports& ports) {
  std::vector<std::string> args = {"serve",       "--data",   data,          "--listen",
                                   "127.0.0.1:0", "--tunnel", "127.0.0.1:0", "--proxy",
                                   "127.0.0.1:0", "--quiet"};
  args.insert(args.end(), extra.begin(), extra.end());
  int out = -1;
  const pid_t serve = Spawn(binary, args, &out);
  const std::string first = ReadUntil(out, "\n", 10000);
  if (serve < 0 || !ParseListening(first, ports)) {
    std::fprintf(stderr, "serve did not start: %s\n", first.c_str());
    if (serve > 0) ::kill(serve, SIGKILL);
    return -1;
  }
  return serve;
}

// A field of /proc/PID/status ("?" when it is not there).
inline std::string ProcField(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) {
      std::string value = line.substr(field.size() + 1);
      value.erase(0, value.find_first_not_of(" \t"));
      return value;
    }
  }
  return "?";
}

// The CPU seconds (user and system) process `pid` has used.
inline double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::vector<std::string> values;
  for (std::string value; fields >> value;) values.push_back(value);
  if (values.size() < 13) return 0;
  const double ticks = std::stod(values[11]) + std::stod(values[12]);  // utime, stime
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A loopback port that is free now.
inline int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  ::close(fd);
  return bound ? ntohs(address.sin_port) : 0;
}

}  // namespace orv::bench
