// Changes the user has not been told of yet. Notify() makes a keyword
// pending for the user's next Noop and queues it for the user's open push
// tunnels; the queue lives in the database so that another process (the
// command line's notify) can feed a running service, which it wakes at once
// through the data directory's wake-up socket.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ResultCodes.h"
#include "service/store/Database.h"

namespace orv::service {

struct Notice {
  std::string user;
  std::string keyword;
};

class NoticeStore {
 public:
  // `dataDir` is the directory whose running `serve` a notice wakes.
  NoticeStore(Database& db, std::string dataDir) : db_(db), dataDir_(std::move(dataDir)) {}
  NoticeStore(const NoticeStore&) = delete;
  NoticeStore& operator=(const NoticeStore&) = delete;

  // Records `keyword` for `user`; a keyword already pending stays pending
  // once. Afterwards it calls the listener, when this process serves, or
  // wakes the `serve` of the data directory.
  Result Notify(const std::string& user, const std::string& keyword);
  // The user's pending keywords in the order they were first notified;
  // they are no longer pending afterwards.
  Result TakePending(const std::string& user, std::vector<std::string>& keywords);
  // The user's pending keywords in the order they were first notified,
  // left pending (a tunnel that opens is told of them).
  Result Pending(const std::string& user, std::vector<std::string>& keywords);
  // Everything queued for tunnels since the last call, oldest first.
  Result TakeQueued(std::vector<Notice>& notices);
  // Called (on the notifying thread) after each successful Notify of this
  // process, so that the queue is handed on without waiting for a poll.
  void SetListener(std::function<void()> listener);
  // Calls the listener, when this process serves, or wakes the `serve` of
  // the data directory, as Notify does after its transaction.
  void Wake();

 private:
  Database& db_;
  const std::string dataDir_;
  std::mutex listenerMutex_;
  std::function<void()> listener_;
};

}  // namespace orv::service
