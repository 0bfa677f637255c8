// The advise connections of one store and the delivery of notifications to
// them: each batch is posted to the message loop of the advising thread.
// Thread-safe.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/MessageLoop.h"
#include "store/IAdviseSink.h"

namespace orv {

class NotificationHub {
 public:
  NotificationHub() = default;
  NotificationHub(const NotificationHub&) = delete;
  NotificationHub& operator=(const NotificationHub&) = delete;

  // Returns the new connection number (never 0).
  std::uint32_t Add(std::uint32_t eventMask, std::shared_ptr<IAdviseSink> sink, MessageLoop& loop);
  // False when the connection is unknown. Batches already posted for it are
  // dropped on arrival.
  bool Remove(std::uint32_t connection);
  // Posts the notifications of one change to each connection, keeping those
  // whose event type is in its mask (in order). Callers hold the lock that
  // orders their changes, so batches arrive in the order of the changes.
  void Deliver(const std::vector<Notification>& batch);

 private:
  struct Connection {
    std::uint32_t number;
    std::uint32_t mask;
    std::shared_ptr<IAdviseSink> sink;
    MessageLoop* loop;
    std::shared_ptr<std::atomic<bool>> active;
  };

  std::mutex mutex_;
  std::uint32_t next_ = 1;
  std::vector<Connection> connections_;
};

}  // namespace orv
