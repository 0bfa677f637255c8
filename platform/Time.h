// Calendar types of the client: FILETIME (100-ns units since 1601-01-01 UTC)
// and SYSTEMTIME (broken-down date and time), with the conversions between them.
#pragma once

#include <cstdint>

namespace orv {

using FileTime = std::uint64_t;

struct SystemTime {
  std::uint16_t year = 1601;
  std::uint16_t month = 1;      // 1..12
  std::uint16_t dayOfWeek = 1;  // 0 = Sunday
  std::uint16_t day = 1;        // 1..31
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t milliseconds = 0;
};

constexpr FileTime kFileTimeTicksPerSecond = 10'000'000;
// Seconds from 1601-01-01 to the Unix epoch 1970-01-01.
constexpr std::int64_t kUnixEpochInFileTimeSeconds = 11'644'473'600;

FileTime FileTimeFromUnixMs(std::int64_t unixMs);
std::int64_t UnixMsFromFileTime(FileTime time);
SystemTime SystemTimeFromFileTime(FileTime time);
FileTime FileTimeFromSystemTime(const SystemTime& time);

}  // namespace orv
