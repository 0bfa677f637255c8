/*
 * Runs user-interface timers on a time that stands still until Advance is called. Each timer made
 * by Make enters itself in the owner's list and leaves it when destroyed, so the owner must
 * outlive its timers. Advance keeps picking the earliest due timer from that list, sets the time
 * to its deadline and calls it.
 */
#include "tests/ui/ManualUiTimers.h"

#include <algorithm>

namespace orv::test {

class ManualUiTimers::Timer final : public IUiTimer {
 public:
  Timer(ManualUiTimers& owner, std::function<void()> onTimeout, bool singleShot)
      : owner_(owner), onTimeout_(std::move(onTimeout)), singleShot_(singleShot) {
    owner_.timers_.push_back(this);
  }
  ~Timer() override { std::erase(owner_.timers_, this); }

  void Start(int intervalMs) override {
    interval_ = intervalMs;
    deadline_ = owner_.now_ + intervalMs;
    active_ = true;
  }
  void Stop() override { active_ = false; }
  bool IsActive() const override { return active_; }

  ManualUiTimers& owner_;
  std::function<void()> onTimeout_;
  const bool singleShot_;
  std::int64_t interval_ = 0;
  std::int64_t deadline_ = 0;
  bool active_ = false;
};

std::unique_ptr<IUiTimer> ManualUiTimers::Make(std::function<void()> onTimeout, bool singleShot) {
  return std::make_unique<Timer>(*this, std::move(onTimeout), singleShot);
}

void ManualUiTimers::Advance(std::int64_t ms) {
  const std::int64_t target = now_ + ms;
  for (;;) {
    Timer* next = nullptr;
    for (Timer* timer : timers_) {
      // With equal deadlines the strict compare lets the timer made first go first.
      if (timer->active_ && timer->deadline_ <= target &&
          (next == nullptr || timer->deadline_ < next->deadline_)) {
        next = timer;
      }
    }
    if (next == nullptr) break;
    // Callbacks see their own deadline as the current time. In Advance(10) from 0, a timer due at
    // 4 that restarts itself for 3 fires again at 7.
    now_ = next->deadline_;
    if (next->singleShot_) {
      // Switched off before the call, so that the callback can start it again.
      next->active_ = false;
    } else {
      // At least 1 ms, or an interval of 0 would keep this loop going for ever.
      next->deadline_ += std::max<std::int64_t>(next->interval_, 1);
    }
    // The callback may stop, restart or destroy any timer, this one too.
    std::function<void()> fire = next->onTimeout_;
    fire();
  }
  now_ = target;
}

int ManualUiTimers::ActiveCount() const {
  return static_cast<int>(
      std::count_if(timers_.begin(), timers_.end(), [](const Timer* t) { return t->active_; }));
}

}  // namespace orv::test
