#include "platform/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace orv {
namespace {

SystemClock& TheSystemClock() {
  static SystemClock clock;
  return clock;
}

std::atomic<IClock*> g_clock{nullptr};

}  // namespace

IClock& Clock() {
  IClock* clock = g_clock.load(std::memory_order_acquire);
  return clock != nullptr ? *clock : TheSystemClock();
}

void SetClock(IClock* clock) { g_clock.store(clock, std::memory_order_release); }

SystemTime IClock::LocalNow() {
  const std::int64_t biasTicks = static_cast<std::int64_t>(BiasMinutes()) * 60 *
                                 static_cast<std::int64_t>(kFileTimeTicksPerSecond);
  return SystemTimeFromFileTime(
      static_cast<FileTime>(static_cast<std::int64_t>(UtcNow()) - biasTicks));
}

SystemTime IClock::UtcSystemNow() { return SystemTimeFromFileTime(UtcNow()); }

bool IClock::WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                     std::int64_t ms, const std::function<bool()>& ready) {
  return WaitUntil(cv, lock, SteadyMs() + ms, ready);
}

FileTime SystemClock::UtcNow() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return FileTimeFromUnixMs(
      std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
}

int SystemClock::BiasMinutes() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<int>(-local.tm_gmtoff / 60);
}

std::int64_t SystemClock::SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool SystemClock::WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                            std::int64_t deadlineMs, const std::function<bool()>& ready) {
  const auto deadline =
      std::chrono::steady_clock::time_point(std::chrono::milliseconds(deadlineMs));
  return cv.wait_until(lock, deadline, ready);
}

void SystemClock::SleepMs(std::int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

ManualClock::ManualClock(FileTime utcStart, int biasMinutes) : utc_(utcStart), bias_(biasMinutes) {}

FileTime ManualClock::UtcNow() {
  std::lock_guard<std::mutex> guard(mutex_);
  return utc_;
}

int ManualClock::BiasMinutes() {
  std::lock_guard<std::mutex> guard(mutex_);
  return bias_;
}

std::int64_t ManualClock::SteadyMs() {
  std::lock_guard<std::mutex> guard(mutex_);
  return steadyMs_;
}

bool ManualClock::WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                            std::int64_t deadlineMs, const std::function<bool()>& ready) {
  Waiter self{0, &cv, lock.mutex(), deadlineMs};
  {
    std::lock_guard<std::mutex> guard(mutex_);
    self.id = ++waitsBegun_;
    waiting_.push_back(&self);
  }
  changed_.notify_all();
  // The caller's lock is held from each check to the wait: Advance takes
  // that lock before it notifies, so its notify cannot fall between them.
  bool result = ready();
  while (!result && SteadyMs() < deadlineMs) {
    cv.wait(lock);
    result = ready();
  }
  return Leave(self, lock, result, ready);
}

bool ManualClock::Leave(Waiter& self, std::unique_lock<std::mutex>& lock, bool result,
                        const std::function<bool()>& ready) {
  std::unique_lock<std::mutex> guard(mutex_);
  const bool pinned = self.pins > 0;
  while (self.pins > 0) {
    // An Advance is about to take the caller's lock and notify the
    // condition variable: let it, and leave only when no Advance holds a
    // pin any more.
    guard.unlock();
    lock.unlock();
    guard.lock();
    changed_.wait(guard, [&] { return self.pins == 0; });
    guard.unlock();
    lock.lock();  // the caller's lock before ours, as everywhere
    guard.lock();
  }
  // Still holding the caller's lock: an Advance that waits for this waiter
  // returns only now, so whatever the waiter does next under that lock
  // comes before what the caller of Advance does under it.
  waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &self));
  guard.unlock();
  changed_.notify_all();
  return pinned ? ready() : result;  // the caller's lock was let go meanwhile
}

void ManualClock::SleepMs(std::int64_t ms) {
  std::unique_lock<std::mutex> guard(mutex_);
  Waiter self{++waitsBegun_, nullptr, nullptr, steadyMs_ + ms};
  waiting_.push_back(&self);
  changed_.notify_all();
  changed_.wait(guard, [&] { return steadyMs_ >= self.deadlineMs; });
  waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &self));
  guard.unlock();
  changed_.notify_all();
}

bool ManualClock::IsWaiting(std::uint64_t id) const {
  return std::any_of(waiting_.begin(), waiting_.end(),
                     [id](const Waiter* waiter) { return waiter->id == id; });
}

void ManualClock::Advance(std::int64_t ms) {
  std::vector<std::uint64_t> due;
  std::vector<Waiter*> pinned;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    steadyMs_ += ms;
    utc_ += static_cast<FileTime>(ms) * 10'000;
    for (Waiter* waiter : waiting_) {
      if (waiter->deadlineMs > steadyMs_) continue;
      due.push_back(waiter->id);
      if (waiter->cv == nullptr) continue;  // a sleeper wakes on changed_
      ++waiter->pins;
      pinned.push_back(waiter);
    }
  }
  changed_.notify_all();
  for (Waiter* waiter : pinned) {
    // Once the caller's lock is free, the waiter is inside cv.wait, or has
    // not looked at the time yet and will find it moved.
    { std::lock_guard<std::mutex> caller(*waiter->mutex); }
    waiter->cv->notify_all();
  }
  std::unique_lock<std::mutex> guard(mutex_);
  for (Waiter* waiter : pinned) --waiter->pins;  // from here on a waiter may be gone
  changed_.notify_all();
  changed_.wait(guard, [&] {
    return std::none_of(due.begin(), due.end(), [this](std::uint64_t id) { return IsWaiting(id); });
  });
}

void ManualClock::SetUtc(FileTime utc) {
  std::lock_guard<std::mutex> guard(mutex_);
  utc_ = utc;
}

void ManualClock::SetBiasMinutes(int bias) {
  std::lock_guard<std::mutex> guard(mutex_);
  bias_ = bias;
}

int ManualClock::Waiters() {
  std::lock_guard<std::mutex> guard(mutex_);
  return static_cast<int>(waiting_.size());
}

bool ManualClock::AwaitWaiters(int count, std::int64_t realTimeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                           [&] { return static_cast<int>(waiting_.size()) >= count; });
}

std::uint64_t ManualClock::WaitsBegun() {
  std::lock_guard<std::mutex> guard(mutex_);
  return waitsBegun_;
}

bool ManualClock::AwaitDeadline(std::int64_t deadlineMs, std::int64_t realTimeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(realTimeoutMs), [&] {
    return std::any_of(waiting_.begin(), waiting_.end(),
                       [&](const Waiter* waiter) { return waiter->deadlineMs == deadlineMs; });
  });
}

bool ManualClock::AwaitWaitsBegun(std::uint64_t count, std::int64_t realTimeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                           [&] { return waitsBegun_ >= count; });
}

}  // namespace orv
