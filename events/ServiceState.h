// The application's service-state bits: why the service runs or is stopped.
// Read by the main window's status line, changed by the application and the
// engine from their own threads. Every change is one atomic operation on the
// word, so no thread's bit is lost to another's change.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace orv {

class ServiceState {
 public:
  static constexpr std::uint32_t kNoActiveAccount = 0x0001;
  static constexpr std::uint32_t kAccountActive = 0x0002;
  static constexpr std::uint32_t kAccountStatus2 = 0x0008;
  static constexpr std::uint32_t kWorking = 0x0020;
  static constexpr std::uint32_t kStoppedBySchedule = 0x0040;
  static constexpr std::uint32_t kNetworkFailure = 0x0200;
  static constexpr std::uint32_t kOutsideWorkingTime = 0x0800;
  static constexpr std::uint32_t kPausedByUser = 0x1000;
  static constexpr std::uint32_t kStartedOutsideWorkingTime = 0x2000;
  static constexpr std::uint32_t kLoggedInOnce = 0x8000;

  // `changed` (may be empty) is called after every change that alters the
  // word, on the thread that made it, possibly with the engine lock held:
  // it must only take note (a leaf lock, a notify) and return.
  explicit ServiceState(std::function<void()> changed = nullptr) : changed_(std::move(changed)) {}
  ServiceState(const ServiceState&) = delete;
  ServiceState& operator=(const ServiceState&) = delete;

  std::uint32_t Get() const { return bits_.load(); }
  bool Has(std::uint32_t mask) const { return (bits_.load() & mask) != 0; }
  void Set(std::uint32_t mask) { Changed(bits_.fetch_or(mask), mask, 0); }
  void Clear(std::uint32_t mask) { Changed(bits_.fetch_and(~mask), 0, mask); }
  // Clears `clear` and sets `set` in one step: no reader sees one half.
  void Change(std::uint32_t clear, std::uint32_t set) {
    std::uint32_t old = bits_.load();
    while (!bits_.compare_exchange_weak(old, (old & ~clear) | set)) {
    }
    Changed(old, set, clear & ~set);
  }
  void Reset(std::uint32_t value) {
    const std::uint32_t old = bits_.exchange(value);
    if (old != value && changed_) changed_();
  }
  // ORs in the bit for the account's active status and returns the whole set;
  // never clears a bit.
  std::uint32_t Recompute(std::int32_t activeStatus) {
    const std::uint32_t bit = activeStatus == 0   ? kNoActiveAccount
                              : activeStatus == 2 ? kAccountStatus2
                                                  : kAccountActive;
    const std::uint32_t old = bits_.fetch_or(bit);
    Changed(old, bit, 0);
    return old | bit;
  }

 private:
  void Changed(std::uint32_t old, std::uint32_t set, std::uint32_t cleared) {
    const std::uint32_t now = (old & ~cleared) | set;
    if (now != old && changed_) changed_();
  }

  std::atomic<std::uint32_t> bits_{kNoActiveAccount};
  const std::function<void()> changed_;
};

}  // namespace orv
