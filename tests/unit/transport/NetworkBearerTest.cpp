#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/Log.h"
#include "tests/support/ClockScope.h"
#include "tests/support/Eventually.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"
#include "tests/unit/transport/TransportTestSupport.h"
#include "transport/NetworkBearer.h"

namespace orv {
namespace {

class NetworkBearerTest : public ::testing::Test {
 protected:
  // Runs EnsureNetwork on a thread of its own; returns whether it had to
  // wait, letting it go after 500 ms of the manual clock.
  bool EnsurePaused(int type) {
    std::atomic<bool> done{false};
    const std::uint64_t waits = clock_->WaitsBegun();
    std::thread caller([&] {
      EXPECT_EQ(EnsureNetwork(type), S_OK);
      done = true;
    });
    EXPECT_TRUE(test::Eventually([&] { return done || clock_->WaitsBegun() > waits; }));
    const bool paused = !done;
    if (paused) {
      clock_->Advance(499);
      EXPECT_EQ(clock_->Waiters(), 1);  // the pause has not ended
      EXPECT_FALSE(done.load());
      clock_->Advance(1);
    }
    caller.join();
    EXPECT_TRUE(done.load());
    return paused;
  }

  test::TempDir dir_;
  test::LogScope log_{dir_.path()};
  test::ClockScope clock_;
};

TEST_F(NetworkBearerTest, ChangingTheConnectTypePausesHalfASecond) {
  EnsurePaused(0);  // whatever an earlier test left
  EXPECT_FALSE(EnsurePaused(0));
  EXPECT_TRUE(EnsurePaused(1));
  EXPECT_FALSE(EnsurePaused(1));
  EXPECT_TRUE(EnsurePaused(0));
}

TEST_F(NetworkBearerTest, LogsTheKindOfBearer) {
  EnsurePaused(1);
  EnsurePaused(0);
  const std::string log = test::LogOf(dir_.path());
  const std::size_t wap = log.find("Using CMWAP.\r\n");
  ASSERT_NE(wap, std::string::npos);
  EXPECT_NE(log.find("Using CMNET.\r\n", wap), std::string::npos);
  EXPECT_EQ(HangUpDialConnections(), S_OK);
}

}  // namespace
}  // namespace orv
