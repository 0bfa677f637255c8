#include "service/gateway/RetryDelay.h"

#include <algorithm>

namespace orv::service {

std::int64_t RetryDelay::Next(bool refused) {
  std::int64_t delay = kFirstMs;
  for (int i = 0; i < failures_ && delay < kLongestMs; ++i) delay *= 2;
  if (failures_ < 30) ++failures_;
  delay = std::min(delay, kLongestMs);
  return refused ? std::max(delay, kAfterRefusalMs) : delay;
}

}  // namespace orv::service
