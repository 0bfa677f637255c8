/*
 * Uses the count less one as a table index: 3 gives 300000 ms, while 6 runs past the table and
 * gives an hour.
 */
#include "mailstore/SendBackoff.h"

#include <array>

namespace orv {

std::int64_t SendRetryDelayMs(std::int32_t failures) {
  static constexpr std::array<std::int64_t, 5> kMinutes = {1, 2, 5, 10, 30};
  if (failures < 1) failures = 1;
  const auto step = static_cast<std::size_t>(failures - 1);
  return (step < kMinutes.size() ? kMinutes[step] : 60) * kMinuteMs;
}

}  // namespace orv
