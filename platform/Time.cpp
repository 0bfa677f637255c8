/*
 * Converts between Unix milliseconds, FileTime ticks and broken-down SystemTime. Both calendar
 * directions pass through Unix milliseconds and a day count from 1970-01-01, which two helpers
 * turn into a date and back. Ticks below a millisecond are dropped on the way to Unix time.
 */
#include "platform/Time.h"

namespace orv {
namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years start in March here, so January and February belong to the year before and the leap day
  // comes last.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Months count from March as 0: 1 April gives (153 * 1 + 2) / 5 + 1 - 1 = 31, the length of
  // March.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years, or 146097 days; 719468 days lie between 0000-03-01 and 1970-01-01.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

}  // namespace

FileTime FileTimeFromUnixMs(std::int64_t unixMs) {
  return static_cast<FileTime>((unixMs + kUnixEpochInFileTimeSeconds * 1000) * 10'000);
}

std::int64_t UnixMsFromFileTime(FileTime time) {
  return static_cast<std::int64_t>(time / 10'000) - kUnixEpochInFileTimeSeconds * 1000;
}

SystemTime SystemTimeFromFileTime(FileTime time) {
  const std::int64_t unixMs = UnixMsFromFileTime(time);
  std::int64_t days = unixMs / 86'400'000;
  std::int64_t msOfDay = unixMs % 86'400'000;
  // Division truncates towards zero, so times before 1970 need a borrow: -1 ms becomes day -1 and
  // 86399999 ms.
  if (msOfDay < 0) {
    msOfDay += 86'400'000;
    --days;
  }
  std::int64_t year;
  unsigned month, day;
  CivilFromDays(days, year, month, day);
  SystemTime st;
  st.year = static_cast<std::uint16_t>(year);
  st.month = static_cast<std::uint16_t>(month);
  st.day = static_cast<std::uint16_t>(day);
  // 1970-01-01 was a Thursday (4).
  st.dayOfWeek = static_cast<std::uint16_t>(((days % 7) + 11) % 7);
  st.hour = static_cast<std::uint16_t>(msOfDay / 3'600'000);
  st.minute = static_cast<std::uint16_t>(msOfDay / 60'000 % 60);
  st.second = static_cast<std::uint16_t>(msOfDay / 1000 % 60);
  st.milliseconds = static_cast<std::uint16_t>(msOfDay % 1000);
  return st;
}

// dayOfWeek is not read; the date alone decides the day.
FileTime FileTimeFromSystemTime(const SystemTime& st) {
  const std::int64_t days = DaysFromCivil(st.year, st.month, st.day);
  const std::int64_t ms = days * 86'400'000 + st.hour * 3'600'000LL + st.minute * 60'000LL +
                          st.second * 1000LL + st.milliseconds;
  return FileTimeFromUnixMs(ms);
}

}  // namespace orv
