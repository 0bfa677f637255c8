/*
 * Counts how often the owning thread holds the lock; the internal mutex is held only while that
 * count is looked at or changed.
 */
#include "base/CEMutex.h"

#include "platform/Clock.h"

namespace orv {

Result CEMutex::Create() { return S_OK; }

Result CEMutex::Lock(int timeoutMs) {
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock<std::mutex> lock(mutex_);
  const auto available = [&] { return depth_ == 0 || owner_ == self; };
  if (timeoutMs < 0) {
    released_.wait(lock, available);
  } else if (!Clock().WaitFor(released_, lock, timeoutMs, available)) {
    return WAIT_TIMEOUT_ERROR;
  }
  owner_ = self;
  ++depth_;
  return S_OK;
}

Result CEMutex::Unlock() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) return E_FAIL;
    // After two Locks the first Unlock only takes the depth from 2 to 1; a waiter is woken at 0.
    if (--depth_ > 0) return S_OK;
    owner_ = std::thread::id();
  }
  released_.notify_one();
  return S_OK;
}

}  // namespace orv
