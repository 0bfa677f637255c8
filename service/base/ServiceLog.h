// The service's own log: one line per entry, appended to a file (normally
// DATA/service.log) and optionally copied to stderr. Lines are
// "YYYY-MM-DD hh:mm:ss UTC info: text" or "... fault: peer text"; every
// request that breaks the protocol gives one fault line, so a clean run has
// none; a flood of like lines is cut down to a burst and one line with the
// count (LineLimiter). The file is rotated by size: beyond its limit it
// becomes PATH.1 (replacing the one before) and a new file begins. No
// password, session id or ticket is ever written here. Safe to call from
// any thread.
#pragma once

#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "service/base/LineLimiter.h"

namespace orv::service {

class ServiceLog {
 public:
  ServiceLog() = default;
  ~ServiceLog();
  ServiceLog(const ServiceLog&) = delete;
  ServiceLog& operator=(const ServiceLog&) = delete;

  // Opens `path` for appending, rotated beyond `maxBytes` (0: never). An
  // empty `path` writes to stderr only (the journal, under systemd). False
  // when it cannot be opened; the log then writes to stderr only (when
  // enabled).
  [[nodiscard]] bool Open(const std::string& path, bool copyToStderr, std::size_t maxBytes = 0);

  void Info(std::string_view text);
  // A request or connection that broke the rules; `peer` names its origin.
  void Fault(std::string_view peer, std::string_view text);

 private:
  void Write(std::string_view kind, std::string_view text);
  void WriteLine(const std::string& line);
  bool OpenFile();
  void Rotate();

  std::mutex mutex_;
  std::FILE* file_ = nullptr;
  std::string path_;
  bool copyToStderr_ = false;
  std::size_t maxBytes_ = 0;
  std::size_t bytes_ = 0;  // in the file now
  LineLimiter limiter_;
};

// `text` cut to at most 80 bytes, for naming outside input in log lines.
std::string Excerpt(std::string_view text);

}  // namespace orv::service
