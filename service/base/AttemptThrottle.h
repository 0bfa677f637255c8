// Throttles attempts that cost the service a password hash, counted per key
// (a user name, a peer address): a few failures are free, each further one
// makes the key wait a growing time before its next attempt, and enough of
// them lock the key out for a window. The waits are refusals answered at
// once, never sleeps, so a throttled attempt costs neither a hash nor a
// worker. Time comes from the process clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace orv::service {

struct ThrottlePolicy {
  int freeFailures;           // failures before the first wait
  std::int64_t firstDelayMs;  // the first wait; each further failure doubles it
  std::int64_t maxDelayMs;
  int lockOutAfter;  // failures that lock the key out
  std::int64_t lockOutMs;
  std::int64_t forgetAfterMs;  // a key without failures for this long starts afresh
  std::size_t maxKeys;         // keys kept at most; the stalest go first
};

// Wrong passwords per user name (names without a user too, so that the
// answers tell no names).
constexpr ThrottlePolicy kLoginsPerUser{3, 1000, 60000, 10, 15 * 60000, 60 * 60000, 100000};
// Wrong passwords per peer address, lenient for the users behind one NAT.
constexpr ThrottlePolicy kLoginsPerAddress{10, 1000, 60000, 50, 15 * 60000, 60 * 60000, 100000};
// Every registration per peer address counts.
constexpr ThrottlePolicy kRegistrationsPerAddress{5,          10000,      10 * 60000, 20,
                                                  60 * 60000, 60 * 60000, 100000};

class AttemptThrottle {
 public:
  explicit AttemptThrottle(const ThrottlePolicy& policy) : policy_(policy) {}
  AttemptThrottle(const AttemptThrottle&) = delete;
  AttemptThrottle& operator=(const AttemptThrottle&) = delete;

  // 0 when an attempt for `key` may run now, else the milliseconds until
  // one may. Any thread.
  std::int64_t WaitMs(const std::string& key);
  // Counts a failed attempt; true when it locked the key out, so that the
  // lock-out is logged once. Any thread.
  [[nodiscard]] bool Failed(const std::string& key);
  // Forgets the key's failures. Any thread.
  void Succeeded(const std::string& key);

 private:
  struct Entry {
    int failures = 0;
    std::int64_t lastFailureMs = 0;
    std::int64_t allowedAtMs = 0;
  };

  void MakeRoom(std::int64_t nowMs);

  const ThrottlePolicy policy_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace orv::service
