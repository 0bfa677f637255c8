// Calendar times as a test names them, instead of a SystemTime filled in
// field by field.
#pragma once

#include <cstdint>

#include "platform/Time.h"

namespace orv::test {

// A date and time of day. The weekday keeps SystemTime's default: the
// conversion to a FileTime does not read it, the one back fills it in.
inline SystemTime DateTime(int year, int month, int day, int hour = 0, int minute = 0,
                           int second = 0, int milliseconds = 0) {
  SystemTime time;
  time.year = static_cast<std::uint16_t>(year);
  time.month = static_cast<std::uint16_t>(month);
  time.day = static_cast<std::uint16_t>(day);
  time.hour = static_cast<std::uint16_t>(hour);
  time.minute = static_cast<std::uint16_t>(minute);
  time.second = static_cast<std::uint16_t>(second);
  time.milliseconds = static_cast<std::uint16_t>(milliseconds);
  return time;
}

// A time of day on a weekday (0 = Sunday) with SystemTime's default date,
// for the rules that read only these fields.
inline SystemTime TimeOfDay(int hour, int minute, int dayOfWeek = 1) {
  SystemTime time;
  time.dayOfWeek = static_cast<std::uint16_t>(dayOfWeek);
  time.hour = static_cast<std::uint16_t>(hour);
  time.minute = static_cast<std::uint16_t>(minute);
  return time;
}

}  // namespace orv::test
