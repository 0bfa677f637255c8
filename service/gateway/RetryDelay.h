// How long a collector waits before it connects again: 15 seconds after
// the first failure, doubling up to 30 minutes; after a refused login at
// least 15 minutes, since providers lock accounts whose clients retry a
// wrong password faster. A successful login starts the series afresh.
#pragma once

#include <cstdint>

namespace orv::service {

class RetryDelay {
 public:
  static constexpr std::int64_t kFirstMs = 15000;
  static constexpr std::int64_t kLongestMs = 30 * 60000;
  static constexpr std::int64_t kAfterRefusalMs = 15 * 60000;

  // The wait after one more failure.
  std::int64_t Next(bool refused);
  void Reset() { failures_ = 0; }

 private:
  int failures_ = 0;
};

}  // namespace orv::service
