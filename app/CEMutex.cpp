#include "app/CEMutex.h"

#include <chrono>

#include "platform/Clock.h"

namespace orv {

Result CEMutex::Create() { return S_OK; }

Result CEMutex::Lock(int timeoutMs) {
  if (timeoutMs < 0) {
    mutex_.lock();
  } else {
    // Poll in short real slices so that a test's manual clock decides when
    // the time-out is reached.
    const std::int64_t deadline = Clock().SteadyMs() + timeoutMs;
    while (!mutex_.try_lock_for(std::chrono::milliseconds(1))) {
      if (Clock().SteadyMs() >= deadline) return WAIT_TIMEOUT_ERROR;
    }
  }
  owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  ++depth_;
  return S_OK;
}

Result CEMutex::Unlock() {
  if (owner_.load(std::memory_order_relaxed) != std::this_thread::get_id()) return E_FAIL;
  if (--depth_ == 0) owner_.store(std::thread::id(), std::memory_order_relaxed);
  mutex_.unlock();
  return S_OK;
}

}  // namespace orv
