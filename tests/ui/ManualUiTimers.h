// User-interface timers that fire only when the test moves their time on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/UiTimers.h"

namespace orv::test {

class ManualUiTimers final : public IUiTimers {
 public:
  ManualUiTimers() = default;
  ManualUiTimers(const ManualUiTimers&) = delete;
  ManualUiTimers& operator=(const ManualUiTimers&) = delete;

  std::unique_ptr<IUiTimer> Make(std::function<void()> onTimeout, bool singleShot) override;
  // Moves the time forward by `ms`, firing each timer whose time comes, in
  // time order (a repeating one as often as its interval fits).
  void Advance(std::int64_t ms);
  int ActiveCount() const;

 private:
  class Timer;
  friend class Timer;

  std::int64_t now_ = 0;
  std::vector<Timer*> timers_;
};

}  // namespace orv::test
