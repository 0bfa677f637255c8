// A descriptor that one thread makes readable to wake another out of
// poll(); the woken thread drains it before it looks at what changed.
#pragma once

#include "service/UniqueFd.h"

namespace orv::service {

class Wakeup {
 public:
  Wakeup();
  Wakeup(const Wakeup&) = delete;
  Wakeup& operator=(const Wakeup&) = delete;

  bool Valid() const { return fd_.Valid(); }
  int Fd() const { return fd_.Get(); }
  void Notify();
  void Drain();

 private:
  UniqueFd fd_;
};

}  // namespace orv::service
