// The service's own log: one line per entry, appended to a file (normally
// DATA/service.log) and optionally copied to stderr. Lines are
// "YYYY-MM-DD hh:mm:ss UTC info: text" or "... fault: peer text"; every
// request that breaks the protocol gives exactly one fault line, so a clean
// run has none. No password, session id or ticket is ever written here.
// Safe to call from any thread.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace orv::service {

class ServiceLog {
 public:
  ServiceLog() = default;
  ~ServiceLog();
  ServiceLog(const ServiceLog&) = delete;
  ServiceLog& operator=(const ServiceLog&) = delete;

  // Opens `path` for appending. False when it cannot be opened; the log then
  // writes to stderr only (when enabled).
  [[nodiscard]] bool Open(const std::string& path, bool copyToStderr);

  void Info(std::string_view text);
  // A request or connection that broke the rules; `peer` names its origin.
  void Fault(std::string_view peer, std::string_view text);

 private:
  void Write(std::string_view kind, std::string_view text);

  std::mutex mutex_;
  std::FILE* file_ = nullptr;
  bool copyToStderr_ = false;
};

// `text` cut to at most 80 bytes, for naming outside input in log lines.
std::string Excerpt(std::string_view text);

}  // namespace orv::service
