// The one clock of the client. Every reading of the time and every wait or
// sleep goes through it, so that tests can replace it with a ManualClock and
// run minutes of timer behaviour in milliseconds.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/Time.h"

namespace orv {

class IClock {
 public:
  virtual ~IClock() = default;
  // Current UTC time as FILETIME.
  virtual FileTime UtcNow() = 0;
  // Time-zone bias in minutes: UTC = local + bias.
  virtual int BiasMinutes() = 0;
  // Monotonic milliseconds; only differences are meaningful.
  virtual std::int64_t SteadyMs() = 0;
  // Blocks on `cv` (with `lock` held on entry and on return) until `ready()`
  // is true or SteadyMs() has reached `deadlineMs`. Returns ready().
  // Whoever makes ready() true must notify `cv` after changing its state
  // under the same mutex.
  virtual bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                         std::int64_t deadlineMs, const std::function<bool()>& ready) = 0;
  // Sleeps for `ms` milliseconds of this clock's time.
  virtual void SleepMs(std::int64_t ms) = 0;

  // Local time derived from UtcNow() and BiasMinutes().
  SystemTime LocalNow();
  SystemTime UtcSystemNow();
  // WaitUntil with a relative time-out.
  bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, std::int64_t ms,
               const std::function<bool()>& ready);
};

// The process-wide clock: the system clock unless a test installed another.
IClock& Clock();
// Installs `clock` (not owned) as the process-wide clock; null restores the
// system clock. Call before starting threads that use the clock.
void SetClock(IClock* clock);

class SystemClock final : public IClock {
 public:
  FileTime UtcNow() override;
  int BiasMinutes() override;
  std::int64_t SteadyMs() override;
  bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 std::int64_t deadlineMs, const std::function<bool()>& ready) override;
  void SleepMs(std::int64_t ms) override;
};

// A clock for tests: time stands still until the test calls Advance, which
// wakes every waiter whose deadline has passed. Nothing else wakes a waiter
// but the notify of whoever makes its condition true: a missing notify in
// the code under test leaves the waiter waiting, and the test fails.
class ManualClock final : public IClock {
 public:
  explicit ManualClock(FileTime utcStart = FileTimeFromUnixMs(1'767'225'600'000),  // 2026-01-01
                       int biasMinutes = 0);
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  FileTime UtcNow() override;
  int BiasMinutes() override;
  std::int64_t SteadyMs() override;
  bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 std::int64_t deadlineMs, const std::function<bool()>& ready) override;
  void SleepMs(std::int64_t ms) override;

  // Moves the time forward and wakes every waiter whose deadline passed;
  // returns once each of them is out of its wait again, holding its lock,
  // so that what it does next under that lock comes before anything the
  // caller does under it. Every other waiter is still waiting. Do not call
  // it while holding a lock that such a waiter needs to return.
  void Advance(std::int64_t ms);
  void SetUtc(FileTime utc);
  void SetBiasMinutes(int bias);
  // Number of threads blocked in WaitUntil or SleepMs right now.
  int Waiters();
  // Waits (real time, at most `realTimeoutMs`) until at least `count`
  // threads are blocked on this clock. Returns whether they are.
  [[nodiscard]] bool AwaitWaiters(int count, std::int64_t realTimeoutMs = 5000);
  // How many waits (WaitUntil or SleepMs calls) have begun so far. A test
  // that wants a thread to have started its next wait reads this, acts, and
  // then calls AwaitWaitsBegun(previous + 1).
  std::uint64_t WaitsBegun();
  [[nodiscard]] bool AwaitWaitsBegun(std::uint64_t count, std::int64_t realTimeoutMs = 5000);
  // Waits (real time, bounded) until a thread is in a wait on this clock
  // that ends at `deadlineMs`: the state event for "that timer is set",
  // where other threads begin waits of their own meanwhile.
  [[nodiscard]] bool AwaitDeadline(std::int64_t deadlineMs, std::int64_t realTimeoutMs = 5000);

 private:
  // A thread in WaitUntil (with the caller's condition variable and mutex)
  // or in SleepMs (without). Registered and unregistered under mutex_.
  // While Advance holds a pin on a waiter, the waiter does not leave, so its
  // condition variable and mutex outlive every use Advance makes of them.
  struct Waiter {
    std::uint64_t id;
    std::condition_variable* cv;
    std::mutex* mutex;
    std::int64_t deadlineMs;
    int pins = 0;
  };

  // Unregisters `self` once no Advance holds a pin on it; `lock` is the
  // caller's, held on entry and on return.
  bool Leave(Waiter& self, std::unique_lock<std::mutex>& lock, bool result,
             const std::function<bool()>& ready);
  bool IsWaiting(std::uint64_t id) const;

  std::mutex mutex_;
  std::condition_variable changed_;  // time moved, a wait began or ended, a pin was dropped
  FileTime utc_;
  int bias_;
  std::int64_t steadyMs_ = 0;
  std::uint64_t waitsBegun_ = 0;
  std::vector<Waiter*> waiting_;
};

}  // namespace orv
