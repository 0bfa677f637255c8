// A one-way stop flag that threads can also wait for in poll(): its
// descriptor becomes readable once Raise() has been called and stays so.
#pragma once

#include <atomic>

#include "service/UniqueFd.h"

namespace orv::service {

class StopSignal {
 public:
  StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  // False when the descriptor could not be created; the signal is unusable.
  bool Valid() const { return fd_.Valid(); }
  void Raise();
  bool Raised() const { return raised_.load(std::memory_order_acquire); }
  int Fd() const { return fd_.Get(); }

 private:
  UniqueFd fd_;
  std::atomic<bool> raised_{false};
};

}  // namespace orv::service
