#include "service/net/GatewayLoopAdapter.h"

namespace orv::service {

GatewayTimer GatewayLoopAdapter::At(std::int64_t deadlineMs, std::function<void()> due) {
  const ClockTimers::Key key = loop_.timers().Schedule(deadlineMs, std::move(due));
  return GatewayTimer{key.deadlineMs, key.id};
}

void GatewayLoopAdapter::Cancel(const GatewayTimer& timer) {
  loop_.timers().Cancel(ClockTimers::Key{timer.deadlineMs, timer.id});
}

void GatewayLoopAdapter::Offload(std::function<void()> work, std::function<void()> done) {
  loop_.Offload(
      [work = std::move(work)] {
        work();
        return true;
      },
      [done = std::move(done)](bool) { done(); });
}

}  // namespace orv::service
