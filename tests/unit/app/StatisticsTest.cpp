// The statistics in whole KiB (the total divided after adding) and the two
// clears, each saved in statistic.xml.
#include <gtest/gtest.h>

#include "app/Statistics.h"
#include "config/SettingsFiles.h"
#include "tests/support/TempDir.h"

namespace orv {
namespace {

TEST(StatisticsTest, BytesShowInWholeKibAndTheTotalIsDividedAfterAdding) {
  Settings settings;
  // 1536 bytes received show as 1 KiB and 512 sent as 0, but the total is 2048 / 1024 = 2. The
  // total can therefore exceed the sum of the two figures shown.
  settings.Lock()->statistics = {1536, 512, 4, 2};
  const StatisticsView view = ReadStatistics(settings);
  EXPECT_EQ(view.receivedKib, 1u);
  EXPECT_EQ(view.sentKib, 0u);
  EXPECT_EQ(view.totalKib, 2u);
  EXPECT_EQ(view.mailsReceived, 4u);
  EXPECT_EQ(view.mailsSent, 2u);
}

TEST(StatisticsTest, EachClearSetsItsPairToZeroAndSaves) {
  test::TempDir dir;
  Settings settings;
  settings.Lock()->statistics = {1536, 512, 4, 2};
  ASSERT_EQ(ClearTraffic(settings, dir.path()), S_OK);
  SettingsData saved;
  // Read back from the file into separate data, so the checks prove what was saved and not just
  // what is in memory.
  ASSERT_TRUE(LoadStatistic(dir.path(), saved));
  EXPECT_EQ(saved.statistics.fluxIn + saved.statistics.fluxOut, 0u);
  // Clearing the traffic leaves the mail counts alone; they go to zero only with the second clear.
  EXPECT_EQ(saved.statistics.mailIn, 4u);
  ASSERT_EQ(ClearMailCounts(settings, dir.path()), S_OK);
  ASSERT_TRUE(LoadStatistic(dir.path(), saved));
  EXPECT_EQ(saved.statistics.mailIn + saved.statistics.mailOut, 0u);
}

}  // namespace
}  // namespace orv
