#pragma once

namespace orv {

class ITimerObserver {
 public:
  virtual ~ITimerObserver() = default;
  // Called on the timer's own thread at every expiry.
  virtual void OnTimer() = 0;
};

}  // namespace orv
