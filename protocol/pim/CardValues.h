// Dates, times and flags as the service's card texts write them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pim/PimRecords.h"

namespace orv {

// "YYYYMMDD" ("%4d%2d%2d" with spaces as "0"); an absent date writes -1 in
// each part ("00-1-1-1").
std::string FormatCardDate(const std::optional<PimDateTime>& date);
// "YYYYMMDDTHHMMSS" by the same rules.
std::string FormatCardDateTime(const std::optional<PimDateTime>& time);

// Characters 0-3 year, 4-5 month, 6-7 day, each read as a leading decimal
// number; none unless month and day are those of a calendar date.
std::optional<PimDateTime> ParseCardDate(std::string_view text);
// As ParseCardDate, then 9-10 hours, 11-12 minutes, 13-14 seconds (8 is
// skipped).
std::optional<PimDateTime> ParseCardDateTime(std::string_view text);

inline const char* CardFlag(bool value) { return value ? "YES" : "NO"; }

}  // namespace orv
