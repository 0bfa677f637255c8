#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/Clock.h"
#include "tests/support/Eventually.h"
#include "tests/support/Times.h"

namespace orv {
namespace {

using test::Eventually;

TEST(TimeTest, FileTimeAndSystemTimeConvertBothWays) {
  const SystemTime st = test::DateTime(2026, 12, 21, 9, 5, 7, 250);
  const FileTime ft = FileTimeFromSystemTime(st);
  const SystemTime back = SystemTimeFromFileTime(ft);
  EXPECT_EQ(back.year, 2026);
  EXPECT_EQ(back.month, 12);
  EXPECT_EQ(back.day, 21);
  EXPECT_EQ(back.dayOfWeek, 1);  // a Monday
  EXPECT_EQ(back.hour, 9);
  EXPECT_EQ(back.minute, 5);
  EXPECT_EQ(back.second, 7);
  EXPECT_EQ(back.milliseconds, 250);
}

TEST(TimeTest, UnixEpochIsTheKnownFileTime) {
  // File time counts steps of 100 ns from 1601. The 11,644,473,600 seconds from there to 1970,
  // times 10,000,000, give this value.
  EXPECT_EQ(FileTimeFromUnixMs(0), 116444736000000000ULL);
  const SystemTime st = SystemTimeFromFileTime(FileTimeFromUnixMs(0));
  EXPECT_EQ(st.year, 1970);
  EXPECT_EQ(st.dayOfWeek, 4);  // a Thursday
}

TEST(ManualClockTest, LocalTimeIsUtcMinusBias) {
  ManualClock clock(FileTimeFromSystemTime(test::DateTime(2026, 3, 1, 1)), -480);  // UTC+8
  const SystemTime local = clock.LocalNow();
  EXPECT_EQ(local.hour, 9);
  EXPECT_EQ(local.day, 1);
  clock.SetBiasMinutes(120);  // UTC-2: the previous day
  EXPECT_EQ(clock.LocalNow().hour, 23);
  EXPECT_EQ(clock.LocalNow().day, 28);
}

// A thread that waits 30 s on the clock for its condition. outcome() is -1
// while it waits, then 1 (the condition became true) or 0 (timed out).
class TimedWaiter {
 public:
  explicit TimedWaiter(ManualClock& clock)
      : thread_([this, &clock] {
          std::unique_lock<std::mutex> lock(mutex_);
          // The predicate reads ready_ with mutex_ held, and its final value becomes the outcome:
          // true gives 1, a deadline reached while it is still false gives 0.
          outcome_ = clock.WaitFor(cv_, lock, 30'000, [this] { return ready_; }) ? 1 : 0;
        }) {}
  ~TimedWaiter() { Join(); }
  TimedWaiter(const TimedWaiter&) = delete;
  TimedWaiter& operator=(const TimedWaiter&) = delete;

  // Makes the condition true under the waiter's lock, without a notify.
  void MakeReady() {
    std::lock_guard<std::mutex> guard(mutex_);
    ready_ = true;
  }
  void Notify() { cv_.notify_all(); }
  int outcome() const { return outcome_; }
  void Join() {
    // The destructor joins again after a test has done so, and a second join on the same thread
    // would throw.
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool ready_ = false;
  std::atomic<int> outcome_{-1};
  std::thread thread_;  // last: it starts once the members above exist
};

TEST(ManualClockTest, TimedWaitEndsOnlyWhenTheClockPassesTheDeadline) {
  ManualClock clock;
  TimedWaiter waiter(clock);
  ASSERT_TRUE(clock.AwaitDeadline(30'000));
  EXPECT_FALSE(clock.AwaitDeadline(29'999, 0));
  clock.Advance(29'999);  // returns after every wait it ended has returned
  EXPECT_EQ(clock.Waiters(), 1);
  EXPECT_EQ(waiter.outcome(), -1);
  clock.Advance(1);
  EXPECT_EQ(clock.Waiters(), 0);
  // The wait has returned by now, but outcome_ is stored after it, so the thread is joined before
  // the value is read.
  waiter.Join();
  EXPECT_EQ(waiter.outcome(), 0);
}

TEST(ManualClockTest, OnlyTheNotifyOfTheCodeUnderTestEndsAWaitEarly) {
  ManualClock clock;
  TimedWaiter waiter(clock);
  ASSERT_TRUE(clock.AwaitWaiters(1));
  waiter.MakeReady();  // and no notify: the clock must not make up for it
  // The condition is true and time stops 1 ms short of the deadline, so a wakeup made by the clock
  // would show up below as outcome 1.
  clock.Advance(29'999);
  EXPECT_EQ(clock.Waiters(), 1);
  EXPECT_EQ(waiter.outcome(), -1);
  waiter.Notify();
  waiter.Join();
  EXPECT_EQ(waiter.outcome(), 1);
}

TEST(ManualClockTest, AWaiterMayDestroyItsConditionVariableAsSoonAsItsWaitReturns) {
  ManualClock clock;
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    for (int i = 0; i < 2000; ++i) {
      auto mutex = std::make_unique<std::mutex>();
      auto cv = std::make_unique<std::condition_variable>();
      std::unique_lock<std::mutex> lock(*mutex);
      clock.WaitFor(*cv, lock, 1, [] { return false; });
    }  // both are freed while Advance may still be busy with other waits
    done = true;
  });
  while (!done) clock.Advance(1);
  waiter.join();
  EXPECT_EQ(clock.Waiters(), 0);
}

TEST(ManualClockTest, TimedWaitReturnsAtOnceWhenNotified) {
  ManualClock clock;
  TimedWaiter waiter(clock);
  ASSERT_TRUE(clock.AwaitWaiters(1));
  waiter.MakeReady();
  waiter.Notify();
  EXPECT_TRUE(Eventually([&] { return waiter.outcome() == 1; }));
  waiter.Join();
  EXPECT_EQ(clock.SteadyMs(), 0);
}

TEST(ManualClockTest, SleepLastsUntilTheClockHasMoved) {
  ManualClock clock;
  std::atomic<bool> woke{false};
  std::thread sleeper([&] {
    clock.SleepMs(2000);
    woke = true;
  });
  // Without this the clock could move before the sleep began, and the deadline would then lie at
  // 3999 instead of 2000.
  ASSERT_TRUE(clock.AwaitWaiters(1));
  clock.Advance(1999);
  EXPECT_EQ(clock.Waiters(), 1);
  EXPECT_FALSE(woke.load());
  clock.Advance(1);
  EXPECT_EQ(clock.Waiters(), 0);
  sleeper.join();
  EXPECT_TRUE(woke.load());
}

TEST(ClockTest, TheProcessClockCanBeReplacedAndRestored) {
  ManualClock manual;
  SetClock(&manual);
  EXPECT_EQ(&Clock(), &manual);
  // The manual clock is a local, so the process must stop pointing at it before the test returns.
  SetClock(nullptr);
  EXPECT_NE(&Clock(), &manual);
}

}  // namespace
}  // namespace orv
