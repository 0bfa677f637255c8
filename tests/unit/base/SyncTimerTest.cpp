#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "base/SyncTimer.h"
#include "tests/support/ClockScope.h"
#include "tests/support/Eventually.h"

namespace orv {
namespace {

using test::Eventually;

// Records the clock time of every call; an optional action runs inside OnTimer.
class RecordingObserver : public ITimerObserver {
 public:
  void OnTimer() override {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      calls_.push_back(Clock().SteadyMs());
    }
    if (action) action();
  }
  std::vector<std::int64_t> calls() {
    std::lock_guard<std::mutex> guard(mutex_);
    return calls_;
  }
  std::size_t count() { return calls().size(); }

  std::function<void()> action;

 private:
  std::mutex mutex_;
  std::vector<std::int64_t> calls_;
};

class SyncTimerTest : public ::testing::Test {
 protected:
  // Moves the clock and waits until the timer thread has begun its next wait.
  void AdvanceAndSettle(std::int64_t ms) {
    const auto begun = clock_->WaitsBegun();
    clock_->Advance(ms);
    ASSERT_TRUE(clock_->AwaitWaitsBegun(begun + 1));
  }
  // The next expiry comes `ms` from now, not a millisecond earlier: up to
  // then the timer thread still waits and OnTimer is not called again;
  // then it is called once and the thread begins its next wait.
  void ExpectNextExpiryIn(std::int64_t ms) {
    const std::size_t calls = observer_.count();
    clock_->Advance(ms - 1);  // ends no wait
    EXPECT_EQ(clock_->Waiters(), 1);
    EXPECT_EQ(observer_.count(), calls);
    AdvanceAndSettle(1);
    EXPECT_EQ(observer_.count(), calls + 1);
  }
  void StartAndSettle() {
    const auto begun = clock_->WaitsBegun();
    timer_.Start();
    ASSERT_TRUE(clock_->AwaitWaitsBegun(begun + 1));
  }

  test::ClockScope clock_;
  RecordingObserver observer_;
  SyncTimer timer_;
};

TEST_F(SyncTimerTest, ExpiriesFollowTheIntervalPlusTheObserversDuration) {
  std::atomic<bool> first{true};
  observer_.action = [&] {
    if (first.exchange(false)) Clock().SleepMs(5000);  // a slow first OnTimer
  };
  timer_.SetObserver(&observer_);
  timer_.SetInterval(30);
  StartAndSettle();
  AdvanceAndSettle(30'000);  // first expiry; OnTimer now sleeps
  AdvanceAndSettle(5'000);   // OnTimer returns; the next wait starts at 35 s
  ExpectNextExpiryIn(30'000);
  EXPECT_EQ(observer_.calls(), (std::vector<std::int64_t>{30'000, 65'000}));
  timer_.Stop();
}

TEST_F(SyncTimerTest, StopThenStartGivesOneCallPerExpiry) {
  timer_.SetObserver(&observer_);
  timer_.SetInterval(30);
  StartAndSettle();
  timer_.Stop();
  StartAndSettle();
  EXPECT_EQ(clock_->Waiters(), 1);  // only the new thread waits
  AdvanceAndSettle(30'000);         // its one call, then its next wait
  EXPECT_EQ(clock_->Waiters(), 1);
  timer_.Stop();  // joins: every call that was due has been made
  EXPECT_EQ(observer_.count(), 1u);
}

TEST_F(SyncTimerTest, RestartMovesTheNextExpiryOneFullIntervalOn) {
  timer_.SetObserver(&observer_);
  timer_.SetInterval(30);
  StartAndSettle();
  clock_->Advance(20'000);
  const auto begun = clock_->WaitsBegun();
  timer_.Restart();
  ASSERT_TRUE(clock_->AwaitWaitsBegun(begun + 1));
  ExpectNextExpiryIn(30'000);
  ASSERT_EQ(observer_.count(), 1u);
  EXPECT_EQ(observer_.calls()[0], 50'000);
  timer_.Stop();
}

TEST_F(SyncTimerTest, StopFromInsideOnTimerEndsTheThreadAfterTheCall) {
  observer_.action = [&] { timer_.Stop(); };
  timer_.SetObserver(&observer_);
  timer_.SetInterval(10);
  StartAndSettle();
  clock_->Advance(10'000);
  ASSERT_TRUE(Eventually([&] { return observer_.count() == 1; }));
  ASSERT_TRUE(Eventually([&] { return clock_->Waiters() == 0; }));
  const auto begun = clock_->WaitsBegun();
  clock_->Advance(60'000);
  timer_.Stop();  // joins the thread, which has ended by itself or ends now
  EXPECT_EQ(clock_->WaitsBegun(), begun);  // it never waited again
  EXPECT_EQ(observer_.count(), 1u);
  EXPECT_FALSE(timer_.IsRunning());
}

TEST_F(SyncTimerTest, StopAndStartFromInsideOnTimerLeaveOneTimerThread) {
  std::atomic<int> restarts{0};
  observer_.action = [&] {
    if (restarts++ == 0) {
      timer_.Stop();
      timer_.SetInterval(60);
      timer_.Start();
    }
  };
  timer_.SetObserver(&observer_);
  timer_.SetInterval(10);
  StartAndSettle();
  AdvanceAndSettle(10'000);  // OnTimer restarts the timer with 60 s
  ASSERT_TRUE(Eventually([&] { return clock_->Waiters() == 1; }));
  ExpectNextExpiryIn(60'000);
  EXPECT_EQ(clock_->Waiters(), 1);  // still one timer thread
  EXPECT_EQ(observer_.calls(), (std::vector<std::int64_t>{10'000, 70'000}));
  timer_.Stop();
}

TEST_F(SyncTimerTest, RescheduleStartsAStoppedTimerAndRestartsARunningOne) {
  timer_.SetObserver(&observer_);
  timer_.SetInterval(1200);
  auto begun = clock_->WaitsBegun();
  timer_.Reschedule(60);
  ASSERT_TRUE(clock_->AwaitWaitsBegun(begun + 1));
  EXPECT_TRUE(timer_.IsRunning());
  clock_->Advance(30'000);
  begun = clock_->WaitsBegun();
  timer_.Reschedule(1200);
  ASSERT_TRUE(clock_->AwaitWaitsBegun(begun + 1));
  ExpectNextExpiryIn(1'200'000);
  ASSERT_EQ(observer_.count(), 1u);
  EXPECT_EQ(observer_.calls()[0], 1'230'000);
  timer_.Stop();
}

TEST_F(SyncTimerTest, NoObserverCallRunsAfterStopReturns) {
  std::atomic<bool> inside{false};
  std::atomic<bool> stopped{false};
  std::atomic<bool> calledAfterStop{false};
  observer_.action = [&] {
    if (stopped) calledAfterStop = true;
    inside = true;
    Clock().SleepMs(1000);
    inside = false;
  };
  timer_.SetObserver(&observer_);
  timer_.SetInterval(1);
  StartAndSettle();
  clock_->Advance(1000);
  ASSERT_TRUE(Eventually([&] { return inside.load(); }));
  std::thread stopper([&] {
    timer_.Stop();
    stopped = true;
  });
  // Stop has begun once the timer no longer runs; OnTimer still sleeps on
  // the clock, so Stop cannot have returned.
  ASSERT_TRUE(Eventually([&] { return !timer_.IsRunning(); }));
  EXPECT_EQ(clock_->Waiters(), 1);
  EXPECT_FALSE(stopped.load());  // Stop waits for the running OnTimer
  clock_->Advance(1000);
  stopper.join();
  EXPECT_FALSE(inside.load());
  clock_->Advance(10'000);
  EXPECT_EQ(clock_->Waiters(), 0);  // no timer thread is left to call
  EXPECT_FALSE(calledAfterStop.load());
}

}  // namespace
}  // namespace orv
