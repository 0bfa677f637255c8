#include "platform/Clock.h"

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

constexpr auto kRecheck = std::chrono::milliseconds(1);

}  // namespace

IClock& Clock() {
  IClock* clock = g_clock.load(std::memory_order_acquire);
  return clock != nullptr ? *clock : TheSystemClock();
}

void SetClock(IClock* clock) { g_clock.store(clock, std::memory_order_release); }

SystemTime IClock::LocalNow() {
  const std::int64_t biasTicks =
      static_cast<std::int64_t>(BiasMinutes()) * 60 * static_cast<std::int64_t>(kFileTimeTicksPerSecond);
  return SystemTimeFromFileTime(static_cast<FileTime>(static_cast<std::int64_t>(UtcNow()) - biasTicks));
}

SystemTime IClock::UtcSystemNow() { return SystemTimeFromFileTime(UtcNow()); }

bool IClock::WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                     std::int64_t ms, const std::function<bool()>& ready) {
  return WaitUntil(cv, lock, SteadyMs() + ms, ready);
}

FileTime SystemClock::UtcNow() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return FileTimeFromUnixMs(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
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
  const auto deadline = std::chrono::steady_clock::time_point(std::chrono::milliseconds(deadlineMs));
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
  {
    std::lock_guard<std::mutex> guard(mutex_);
    ++waiters_;
    ++waitsBegun_;
  }
  changed_.notify_all();
  bool result = ready();
  while (!result && SteadyMs() < deadlineMs) {
    cv.wait_for(lock, kRecheck);
    result = ready();
  }
  {
    std::lock_guard<std::mutex> guard(mutex_);
    --waiters_;
  }
  return result;
}

void ManualClock::SleepMs(std::int64_t ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  const std::int64_t deadline = steadyMs_ + ms;
  ++waiters_;
  ++waitsBegun_;
  changed_.notify_all();
  changed_.wait(lock, [&] { return steadyMs_ >= deadline; });
  --waiters_;
}

void ManualClock::Advance(std::int64_t ms) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    steadyMs_ += ms;
    utc_ += static_cast<FileTime>(ms) * 10'000;
  }
  changed_.notify_all();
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
  return waiters_;
}

bool ManualClock::AwaitWaiters(int count, std::int64_t realTimeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                           [&] { return waiters_ >= count; });
}

}  // namespace orv

namespace orv {

std::uint64_t ManualClock::WaitsBegun() {
  std::lock_guard<std::mutex> guard(mutex_);
  return waitsBegun_;
}

bool ManualClock::AwaitWaitsBegun(std::uint64_t count, std::int64_t realTimeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                           [&] { return waitsBegun_ >= count; });
}

}  // namespace orv
