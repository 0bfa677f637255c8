// The waits between attempts to send a mail.
#include <gtest/gtest.h>

#include "mailstore/SendBackoff.h"

namespace orv {
namespace {

TEST(SendBackoffTest, WaitsOneTwoFiveTenAndThirtyMinutesThenHourly) {
  EXPECT_EQ(SendRetryDelayMs(1), 1 * kMinuteMs);
  EXPECT_EQ(SendRetryDelayMs(2), 2 * kMinuteMs);
  EXPECT_EQ(SendRetryDelayMs(3), 5 * kMinuteMs);
  EXPECT_EQ(SendRetryDelayMs(4), 10 * kMinuteMs);
  EXPECT_EQ(SendRetryDelayMs(5), 30 * kMinuteMs);
  EXPECT_EQ(SendRetryDelayMs(6), 60 * kMinuteMs);
  // Count 40 lies far past the sixth failure and still gives 60 minutes, so the hour is a ceiling.
  EXPECT_EQ(SendRetryDelayMs(40), 60 * kMinuteMs);
}

TEST(SendBackoffTest, ACountBelowOneWaitsAsTheFirstFailure) {
  EXPECT_EQ(SendRetryDelayMs(0), kMinuteMs);
  // Counts below one are clamped: 0 and -3 both give the one minute of count 1.
  EXPECT_EQ(SendRetryDelayMs(-3), kMinuteMs);
}

}  // namespace
}  // namespace orv
