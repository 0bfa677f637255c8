// Timers of the user-interface thread behind a face, so that tests drive
// the 200 ms animation, the 3-second status refresh and the 10-second
// battery alert by hand instead of waiting.
#pragma once

#include <functional>
#include <memory>

namespace orv {

class IUiTimer {
 public:
  virtual ~IUiTimer() = default;
  // (Re)starts the timer: it fires after `intervalMs`, and then every
  // `intervalMs` unless it is single-shot.
  virtual void Start(int intervalMs) = 0;
  virtual void Stop() = 0;
  virtual bool IsActive() const = 0;
};

class IUiTimers {
 public:
  virtual ~IUiTimers() = default;
  // A stopped timer that calls `onTimeout` on the user-interface thread.
  // Destroying the timer stops it.
  virtual std::unique_ptr<IUiTimer> Make(std::function<void()> onTimeout, bool singleShot) = 0;
};

// QTimer on the thread that makes the timers.
class QtUiTimers final : public IUiTimers {
 public:
  std::unique_ptr<IUiTimer> Make(std::function<void()> onTimeout, bool singleShot) override;
};

}  // namespace orv
