// The working-time test: a table of windows within a day, across midnight
// and all day, on working days and others; and the local date deciding the
// day near midnight.
#include <gtest/gtest.h>

#include "app/WorkingTime.h"
#include "tests/support/Times.h"
#include "tests/unit/app/AppFixture.h"

namespace orv {
namespace {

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

TEST(WorkingTimeTest, WindowsWithinADayAcrossMidnightAndAllDayOnTheWorkingDays) {
  constexpr std::uint16_t kWednesday = 3;
  constexpr std::uint16_t kSunday = 0;
  constexpr std::int32_t kAllButSunday = 127 & ~(1 << 6);
  const struct {
    const char* name;
    SyncConfig sync;
    SystemTime at;
    bool inside;
  } cases[] = {
      {"09-18 at 17:59", Window(540, 1080), test::TimeOfDay(17, 59, kWednesday), true},
      {"09-18 at 18:00", Window(540, 1080), test::TimeOfDay(18, 0, kWednesday), true},
      {"09-18 at 18:01", Window(540, 1080), test::TimeOfDay(18, 1, kWednesday), false},
      {"09-18 at 08:59", Window(540, 1080), test::TimeOfDay(8, 59, kWednesday), false},
      {"22-06 at 23:00", Window(1320, 360), test::TimeOfDay(23, 0, kWednesday), true},
      {"22-06 at 05:00", Window(1320, 360), test::TimeOfDay(5, 0, kWednesday), true},
      {"22-06 at 12:00", Window(1320, 360), test::TimeOfDay(12, 0, kWednesday), false},
      {"all day at 03:00", Window(540, 1080, 1), test::TimeOfDay(3, 0, kWednesday), true},
      {"all day, Sunday not a working day", Window(540, 1080, 1, kAllButSunday),
       test::TimeOfDay(12, 0, kSunday), false},
      {"09-18, Sunday not a working day", Window(540, 1080, 0, kAllButSunday),
       test::TimeOfDay(12, 0, kSunday), false},
      {"only Sunday, on Sunday", Window(540, 1080, 1, 1 << 6), test::TimeOfDay(12, 0, kSunday),
       true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsWorkingTime(c.sync, c.at), c.inside) << c.name;
}

class AppWorkingTimeTest : public test::AppFixture {};

// 2026-01-02 (a Friday) 23:30 UTC is Saturday 07:30 eight hours east: with
// Monday to Friday as working days that is outside working time.
TEST_F(AppWorkingTimeTest, TheLocalDateDecidesTheDay) {
  Start();
  {
    auto s = app_->GetSettings().Lock();
    s->sync.workingDays = 0b0111110;  // Monday to Friday
    s->sync.allDay = 1;
  }
  clock_->SetUtc(FileTimeFromSystemTime(test::DateTime(2026, 1, 2, 23, 30)));
  clock_->SetBiasMinutes(-480);
  EXPECT_FALSE(app_->WorkingTime());
  clock_->SetBiasMinutes(0);
  EXPECT_TRUE(app_->WorkingTime());
}

}  // namespace
}  // namespace orv
