/*
 * Groups lines by their text with the numbers masked and counts, per group, what was written and
 * what was left out in the current window. Admit() first sweeps out old windows, then decides on
 * the new line; Drain() hands over what is still uncounted for at the end. Time comes in from the
 * caller.
 */
#include "service/base/LineLimiter.h"

#include <cctype>

namespace orv::service {
namespace {

constexpr std::int64_t kSweepEveryMs = 1000;
constexpr const char* kOverflow = "";  // the allowance of kinds beyond kMaxKinds

// The line with each run of digits as one '#': lines that differ only in
// ports, sizes or counts are one kind.
std::string KindOf(std::string_view line) {
  std::string kind;
  kind.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    // "port 40123 closed" and "port 9 closed" both become "port # closed" and share an allowance.
    if (std::isdigit(static_cast<unsigned char>(line[i])) == 0) {
      kind += line[i];
    } else if (kind.empty() || kind.back() != '#') {
      kind += '#';
    }
  }
  return kind;
}

}  // namespace

std::string LineLimiter::Summary(const Kind& kind) {
  return std::to_string(kind.leftOut) + " more line(s) like this one left out within " +
         std::to_string(kWindowMs / 1000) + " s: " + kind.sample;
}

void LineLimiter::Sweep(std::int64_t nowMs, std::vector<std::string>& summaries) {
  // Walking the whole table for every line would be costly in a flood, so it happens at most once
  // a second.
  if (nowMs - lastSweepMs_ < kSweepEveryMs) return;
  lastSweepMs_ = nowMs;
  for (auto it = kinds_.begin(); it != kinds_.end();) {
    if (nowMs - it->second.windowStartMs < kWindowMs) {
      ++it;
      continue;
    }
    if (it->second.leftOut != 0) summaries.push_back(Summary(it->second));
    it = kinds_.erase(it);
  }
}

bool LineLimiter::Admit(std::string_view line, std::int64_t nowMs,
                        std::vector<std::string>& summaries) {
  Sweep(nowMs, summaries);
  std::string key = KindOf(line);
  // A full table sends new kinds to the shared allowance, so it holds at most kMaxKinds + 1
  // entries.
  if (kinds_.size() >= kMaxKinds && kinds_.find(key) == kinds_.end()) key = kOverflow;
  auto [it, added] = kinds_.try_emplace(std::move(key));
  Kind& kind = it->second;
  if (added) kind.windowStartMs = nowMs;
  // Sweep() may have skipped this round, so the line's own window is checked here as well.
  if (nowMs - kind.windowStartMs >= kWindowMs) {
    if (kind.leftOut != 0) summaries.push_back(Summary(kind));
    kind = Kind{nowMs, 0, 0, {}};
  }
  if (kind.written < kBurst) {
    ++kind.written;
    return true;
  }
  // Of 60 like lines in one window 50 are written; the 51st becomes the sample and the summary
  // counts 10.
  if (kind.leftOut++ == 0) kind.sample = std::string(line);
  return false;
}

std::vector<std::string> LineLimiter::Drain() {
  std::vector<std::string> summaries;
  for (auto& [key, kind] : kinds_) {
    if (kind.leftOut != 0) summaries.push_back(Summary(kind));
  }
  kinds_.clear();
  return summaries;
}

}  // namespace orv::service
