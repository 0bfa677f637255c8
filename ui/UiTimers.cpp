/*
 * Puts QTimer behind the timer interface, so that callers start, stop and query it without
 * touching Qt.
 */
#include "ui/UiTimers.h"

#include <QTimer>

namespace orv {

namespace {

class QtUiTimer final : public IUiTimer {
 public:
  QtUiTimer(std::function<void()> onTimeout, bool singleShot) {
    timer_.setSingleShot(singleShot);
    // No receiver is named, so the callback runs where the timer emits, and the connection ends
    // with timer_.
    QObject::connect(&timer_, &QTimer::timeout, std::move(onTimeout));
  }
  void Start(int intervalMs) override { timer_.start(intervalMs); }
  void Stop() override { timer_.stop(); }
  bool IsActive() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

}  // namespace

std::unique_ptr<IUiTimer> QtUiTimers::Make(std::function<void()> onTimeout, bool singleShot) {
  return std::make_unique<QtUiTimer>(std::move(onTimeout), singleShot);
}

}  // namespace orv
