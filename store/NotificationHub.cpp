#include "store/NotificationHub.h"

#include <algorithm>

namespace orv {

// The loop is held as a bare pointer, so it must outlive the connection.
std::uint32_t NotificationHub::Add(std::uint32_t eventMask, std::shared_ptr<IAdviseSink> sink,
                                   MessageLoop& loop) {
  std::lock_guard<std::mutex> guard(mutex_);
  const std::uint32_t number = next_++;
  connections_.push_back(Connection{number, eventMask, std::move(sink), &loop,
                                    std::make_shared<std::atomic<bool>>(true)});
  return number;
}

bool NotificationHub::Remove(std::uint32_t connection) {
  std::lock_guard<std::mutex> guard(mutex_);
  const auto found = std::find_if(connections_.begin(), connections_.end(),
                                  [&](const Connection& c) { return c.number == connection; });
  if (found == connections_.end()) return false;
  // Posted tasks share this flag, so clearing it stops them after the connection itself is erased.
  found->active->store(false);
  connections_.erase(found);
  return true;
}

void NotificationHub::Deliver(const std::vector<Notification>& batch) {
  if (batch.empty()) return;
  std::lock_guard<std::mutex> guard(mutex_);
  for (const Connection& connection : connections_) {
    std::vector<Notification> chosen;
    for (const Notification& notification : batch) {
      if ((notification.eventType & connection.mask) != 0) chosen.push_back(notification);
    }
    if (chosen.empty()) continue;
    // A loop that has ended refuses; its sink is going away.
    (void)connection.loop->Post(
        [sink = connection.sink, active = connection.active, chosen = std::move(chosen)] {
          if (active->load()) (void)sink->OnNotify(chosen);  // a sink handles its own failures
        });
  }
}

}  // namespace orv
