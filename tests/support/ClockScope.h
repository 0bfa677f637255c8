// Installs a ManualClock as the process-wide clock for one test.
#pragma once

#include "platform/Clock.h"

namespace orv::test {

class ClockScope {
 public:
  ClockScope() { SetClock(&clock_); }
  ~ClockScope() { SetClock(nullptr); }
  ClockScope(const ClockScope&) = delete;
  ClockScope& operator=(const ClockScope&) = delete;

  ManualClock& clock() { return clock_; }
  ManualClock* operator->() { return &clock_; }

 private:
  ManualClock clock_;
};

}  // namespace orv::test
