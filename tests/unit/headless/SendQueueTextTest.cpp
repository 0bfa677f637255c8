// The line about the mail waiting to be sent.
#include <gtest/gtest.h>

#include "headless/SendQueueText.h"

namespace orv {
namespace {

// Checks the sentence made from five figures: all mails, those waiting for a login, those that
// failed, those being sent, and the milliseconds until the next attempt.
TEST(SendQueueTextTest, SaysHowManyMailsWaitAndWhy) {
  EXPECT_EQ(DescribeSendQueue({}), "no mail waits in the Outbox");
  EXPECT_EQ(DescribeSendQueue({1, 1, 0, 0, 0}), "1 mail in the Outbox: 1 until logged in");
  // 90,000 ms is a minute and a half and is told as 2 minutes, not cut to 1.
  EXPECT_EQ(DescribeSendQueue({3, 0, 2, 1, 90'000}),
            "3 mails in the Outbox: 2 after a failed attempt, the next in 2 minutes, "
            "1 being sent");
  EXPECT_EQ(DescribeSendQueue({1, 0, 1, 0, 60'000}),
            "1 mail in the Outbox: 1 after a failed attempt, the next in 1 minute");
}

}  // namespace
}  // namespace orv
