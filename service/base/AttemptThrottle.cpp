/*
 * Keeps one entry per key with its failure count, the time of the last failure and the time the
 * next attempt may run. Callers ask WaitMs() before an attempt and report the outcome with
 * Failed() or Succeeded(). A mutex guards the table, whose size the policy bounds.
 */
#include "service/base/AttemptThrottle.h"

#include <algorithm>

#include "platform/Clock.h"

namespace orv::service {

std::int64_t AttemptThrottle::WaitMs(const std::string& key) {
  const std::int64_t now = Clock().SteadyMs();
  std::lock_guard<std::mutex> guard(mutex_);
  const auto found = entries_.find(key);
  if (found == entries_.end()) return 0;
  return std::max<std::int64_t>(0, found->second.allowedAtMs - now);
}

bool AttemptThrottle::Failed(const std::string& key) {
  const std::int64_t now = Clock().SteadyMs();
  std::lock_guard<std::mutex> guard(mutex_);
  // Only a new key needs room; a known one reuses its entry even when the table is full.
  if (entries_.size() >= policy_.maxKeys && entries_.count(key) == 0) MakeRoom(now);
  Entry& entry = entries_[key];
  if (entry.failures > 0 && now - entry.lastFailureMs >= policy_.forgetAfterMs) entry = Entry{};
  // Taken before the entry changes: a failure during a running lock-out extends it but returns
  // false, while one after it has run out locks again and returns true.
  const bool wasLocked = entry.failures >= policy_.lockOutAfter && entry.allowedAtMs > now;
  ++entry.failures;
  entry.lastFailureMs = now;
  if (entry.failures >= policy_.lockOutAfter) {
    entry.allowedAtMs = now + policy_.lockOutMs;
    return !wasLocked;
  }
  if (entry.failures > policy_.freeFailures) {
    // With kLoginsPerUser the 4th failure waits 1000 ms, the 5th 2000 and the 9th 32000; the 10th
    // locks out. The cap of 30 keeps the shift within 64 bits.
    const int doublings = std::min(entry.failures - policy_.freeFailures - 1, 30);
    entry.allowedAtMs = now + std::min(policy_.maxDelayMs, policy_.firstDelayMs << doublings);
  }
  return false;
}

void AttemptThrottle::Succeeded(const std::string& key) {
  std::lock_guard<std::mutex> guard(mutex_);
  entries_.erase(key);
}

// Drops the keys whose failures are forgotten; when none is, the one whose
// last failure is the oldest.
void AttemptThrottle::MakeRoom(std::int64_t nowMs) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    it = nowMs - it->second.lastFailureMs >= policy_.forgetAfterMs ? entries_.erase(it)
                                                                   : std::next(it);
  }
  if (entries_.size() < policy_.maxKeys) return;
  const auto oldest = std::min_element(
      entries_.begin(), entries_.end(),
      [](const auto& a, const auto& b) { return a.second.lastFailureMs < b.second.lastFailureMs; });
  if (oldest != entries_.end()) entries_.erase(oldest);
}

}  // namespace orv::service
