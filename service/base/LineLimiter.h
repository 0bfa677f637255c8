// Keeps a flood of like log lines from filling the disk: lines alike but
// for their numbers (peer ports, counts) share one allowance of kBurst
// lines per kWindowMs; the rest are left out and counted, and once the
// window has passed one summary line says how many were left out. Not
// thread-safe: the log calls it under its own lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orv::service {

class LineLimiter {
 public:
  static constexpr std::size_t kBurst = 50;
  static constexpr std::int64_t kWindowMs = 10000;
  // Kinds of line followed at once; beyond, new kinds share one allowance.
  static constexpr std::size_t kMaxKinds = 1024;

  // Whether `line` is written at `nowMs`; `summaries` receives the summary
  // lines of windows that have passed, to be written before it.
  bool Admit(std::string_view line, std::int64_t nowMs, std::vector<std::string>& summaries);
  // The summaries of every line left out so far (when the log closes).
  std::vector<std::string> Drain();

 private:
  struct Kind {
    std::int64_t windowStartMs = 0;
    std::size_t written = 0;
    std::size_t leftOut = 0;
    std::string sample;  // the first line left out
  };

  static std::string Summary(const Kind& kind);
  void Sweep(std::int64_t nowMs, std::vector<std::string>& summaries);

  std::unordered_map<std::string, Kind> kinds_;
  std::int64_t lastSweepMs_ = 0;
};

}  // namespace orv::service
