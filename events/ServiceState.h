// The application's service-state bits: why the service runs or is stopped.
// Read by the main window's status line, changed by the application and the
// engine from their own threads.
#pragma once

#include <atomic>
#include <cstdint>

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

  std::uint32_t Get() const { return bits_.load(); }
  bool Has(std::uint32_t mask) const { return (bits_.load() & mask) != 0; }
  void Set(std::uint32_t mask) { bits_.fetch_or(mask); }
  void Clear(std::uint32_t mask) { bits_.fetch_and(~mask); }
  void Reset(std::uint32_t value) { bits_.store(value); }
  // ORs in the bit for the account's active status and returns the whole set;
  // never clears a bit.
  std::uint32_t Recompute(std::int32_t activeStatus) {
    const std::uint32_t bit = activeStatus == 0   ? kNoActiveAccount
                              : activeStatus == 2 ? kAccountStatus2
                                                  : kAccountActive;
    return bits_.fetch_or(bit) | bit;
  }

 private:
  std::atomic<std::uint32_t> bits_{kNoActiveAccount};
};

}  // namespace orv
