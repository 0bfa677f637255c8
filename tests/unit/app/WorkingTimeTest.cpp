// The working-time test: a table of the documented cases, and the local
// date deciding the day near midnight.
#include <gtest/gtest.h>

#include "app/WorkingTime.h"
#include "tests/unit/app/AppFixture.h"

namespace orv {
namespace {

SystemTime At(std::uint16_t dayOfWeek, std::uint16_t hour, std::uint16_t minute) {
  SystemTime time;
  time.dayOfWeek = dayOfWeek;
  time.hour = hour;
  time.minute = minute;
  return time;
}

// Start and end are minutes since midnight, so 540 is 09:00 and 1080 is 18:00. The default of 127
// sets all seven day bits.
SyncConfig Window(std::int32_t start, std::int32_t end, std::int32_t allDay = 0,
                  std::int32_t days = 127) {
  SyncConfig sync;
  sync.startTime = start;
  sync.endTime = end;
  sync.allDay = allDay;
  sync.workingDays = days;
  return sync;
}

TEST(WorkingTimeTest, TheDocumentedCases) {
  constexpr std::uint16_t kWednesday = 3;
  constexpr std::uint16_t kSunday = 0;
  // Sunday is bit 6 of the mask although its dayOfWeek is 0, so clearing it leaves 63.
  constexpr std::int32_t kAllButSunday = 127 & ~(1 << 6);
  const struct {
    const char* name;
    SyncConfig sync;
    SystemTime at;
    bool inside;
  } cases[] = {
      {"09-18 at 17:59", Window(540, 1080), At(kWednesday, 17, 59), true},
      {"09-18 at 18:00", Window(540, 1080), At(kWednesday, 18, 0), true},
      {"09-18 at 18:01", Window(540, 1080), At(kWednesday, 18, 1), false},
      {"09-18 at 08:59", Window(540, 1080), At(kWednesday, 8, 59), false},
      {"22-06 at 23:00", Window(1320, 360), At(kWednesday, 23, 0), true},
      {"22-06 at 05:00", Window(1320, 360), At(kWednesday, 5, 0), true},
      {"22-06 at 12:00", Window(1320, 360), At(kWednesday, 12, 0), false},
      {"all day at 03:00", Window(540, 1080, 1), At(kWednesday, 3, 0), true},
      {"all day, Sunday not a working day", Window(540, 1080, 1, kAllButSunday), At(kSunday, 12, 0),
       false},
      {"09-18, Sunday not a working day", Window(540, 1080, 0, kAllButSunday), At(kSunday, 12, 0),
       false},
      {"only Sunday, on Sunday", Window(540, 1080, 1, 1 << 6), At(kSunday, 12, 0), true},
  };
  // The end minute still counts: 18:00 is 1080 and inside, 18:01 is 1081 and outside. A start
  // later than the end, 1320 to 360, runs across midnight. A day that is not a working day is
  // outside even with allDay set.
  for (const auto& c : cases) EXPECT_EQ(IsWorkingTime(c.sync, c.at), c.inside) << c.name;
}

class AppWorkingTimeTest : public test::AppFixture {};

// 2026-01-02 (a Friday) 23:30 UTC is Saturday 07:30 eight hours east: with
// Monday to Friday as working days that is outside working time.
TEST_F(AppWorkingTimeTest, TheLocalDateDecidesTheDay) {
  Start();
  {
    auto s = app_->GetSettings().Lock();
    // Bits 5 down to 1. With Sunday at bit 6 the days run downwards, which puts Friday at bit 1
    // and Saturday, not set here, at bit 0.
    s->sync.workingDays = 0b0111110;  // Monday to Friday
    s->sync.allDay = 1;
  }
  SystemTime friday;
  friday.year = 2026;
  friday.month = 1;
  friday.day = 2;
  friday.hour = 23;
  friday.minute = 30;
  clock_->SetUtc(FileTimeFromSystemTime(friday));
  // The bias is UTC minus local time in minutes, so -480 means eight hours ahead of UTC.
  clock_->SetBiasMinutes(-480);
  EXPECT_FALSE(app_->WorkingTime());
  // The same instant is now Friday 23:30 local time; only the bias changed, and with allDay set
  // the late hour does not matter.
  clock_->SetBiasMinutes(0);
  EXPECT_TRUE(app_->WorkingTime());
}

}  // namespace
}  // namespace orv
