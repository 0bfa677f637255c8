// A recursive lock: the holding thread may lock it again and must unlock it
// as often. Timed waits go through the replaceable clock.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/IMutex.h"

namespace orv {

class CEMutex final : public IMutex {
 public:
  CEMutex() = default;
  CEMutex(const CEMutex&) = delete;
  CEMutex& operator=(const CEMutex&) = delete;

  // 0 (the lock needs no system resource that can fail to be created).
  Result Create() override;
  Result Lock(int timeoutMs) override;
  // E_FAIL when the calling thread does not hold the lock.
  Result Unlock() override;

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::thread::id owner_;
  int depth_ = 0;
};

// Holds a CEMutex for one scope.
class CEMutexGuard {
 public:
  // Without a timeout the lock cannot fail, and the unlock is by the thread
  // that locked.
  explicit CEMutexGuard(IMutex& mutex) : mutex_(mutex) { (void)mutex_.Lock(-1); }
  ~CEMutexGuard() { (void)mutex_.Unlock(); }
  CEMutexGuard(const CEMutexGuard&) = delete;
  CEMutexGuard& operator=(const CEMutexGuard&) = delete;

 private:
  IMutex& mutex_;
};

}  // namespace orv
