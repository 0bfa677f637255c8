/*
 * Lets code start, stop and set up a timer without depending on its class.
 */
#pragma once

#include "base/ITimerObserver.h"

namespace orv {

class ITimer {
 public:
  virtual ~ITimer() = default;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual void SetObserver(ITimerObserver* observer) = 0;
  virtual void SetInterval(int seconds) = 0;
};

}  // namespace orv
