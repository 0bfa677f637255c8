// The traffic and mail statistics as their screen and the control command
// show them: bytes in whole KiB (divided after adding, rounded down), the
// mail counts as they are, and the two ways of setting them back to zero.
#pragma once

#include <cstdint>
#include <string>

#include "config/Settings.h"
#include "platform/ResultCodes.h"

namespace orv {

struct StatisticsView {
  std::uint64_t totalKib = 0;     // (received + sent) / 1024
  std::uint64_t receivedKib = 0;  // received / 1024
  std::uint64_t sentKib = 0;      // sent / 1024
  std::uint32_t mailsReceived = 0;
  std::uint32_t mailsSent = 0;
};

StatisticsView ReadStatistics(Settings& settings);

// Sets both traffic counters (or both mail counters) to 0 and saves
// statistic.xml; the save's result.
[[nodiscard]] Result ClearTraffic(Settings& settings, const std::string& programDirectory);
[[nodiscard]] Result ClearMailCounts(Settings& settings, const std::string& programDirectory);

}  // namespace orv
