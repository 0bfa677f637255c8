#include "service/net/NoticePump.h"

#include <new>

#include "platform/Clock.h"

namespace orv::service {

void NoticePump::Start() { SchedulePurge(Clock().SteadyMs()); }

void NoticePump::Wake() {
  loop_.Post([this] { Pump(); });
}

void NoticePump::Pump() {
  if (busy_) {
    again_ = true;
    return;
  }
  busy_ = true;
  ServiceContext& context = loop_.context();
  loop_.Offload(
      [&context] {
        Taken taken;
        try {
          taken.ok = context.store.sessions().TakeEnded(taken.ended) == S_OK &&
                     context.store.notices().TakeQueued(taken.notices) == S_OK;
        } catch (const std::bad_alloc&) {
          taken = Taken{};
        }
        return taken;
      },
      [this](Taken taken) { Delivered(std::move(taken)); });
}

void NoticePump::Delivered(Taken taken) {
  busy_ = false;
  if (!taken.ok) loop_.context().log.Info("notices: cannot read the queue (database busy?)");
  tunnel_.EndSessions(taken.ended);
  tunnel_.Deliver(taken.notices);
  if (again_) {
    again_ = false;
    Pump();
  }
}

// The interval counts from when a purge began, so time that passed while it
// ran is not lost.
void NoticePump::SchedulePurge(std::int64_t fromMs) {
  loop_.timers().Schedule(fromMs + loop_.context().options.purgeEveryMs, [this] { Purge(); });
}

void NoticePump::Purge() {
  const std::int64_t began = Clock().SteadyMs();
  ServiceContext& context = loop_.context();
  loop_.Offload(
      [&context] {
        Purged purged;
        try {
          purged.ok = context.store.sessions().PurgeExpired(purged.digests) == S_OK;
        } catch (const std::bad_alloc&) {
          purged = Purged{};
        }
        return purged;
      },
      [this, began](Purged purged) {
        ServiceLog& log = loop_.context().log;
        if (!purged.ok) {
          log.Info("sessions: cannot remove expired sessions (database busy?)");
        } else if (!purged.digests.empty()) {
          log.Info("sessions: " + std::to_string(purged.digests.size()) + " expired");
          tunnel_.EndSessions(purged.digests);
        }
        SchedulePurge(began);
      });
}

}  // namespace orv::service
