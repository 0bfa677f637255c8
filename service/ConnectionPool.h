// Runs one thread per accepted connection, at most `limit` at a time, and
// joins every thread it started: finished ones whenever a new connection
// comes in, the rest in JoinAll().
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

#include "service/UniqueFd.h"

namespace orv::service {

class ConnectionPool {
 public:
  using Work = std::function<void(UniqueFd)>;

  explicit ConnectionPool(std::size_t limit);
  ~ConnectionPool();
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  // Starts `work` on a thread of its own with the connection. False, with
  // `connection` left to the caller, when `limit` threads already run or
  // no thread could be started.
  bool TryRun(UniqueFd& connection, Work work);
  // Number of connections being served now.
  std::size_t Active();
  // Waits for every thread. The caller has told them to stop.
  void JoinAll();

 private:
  struct Slot {
    std::thread thread;
    UniqueFd connection;  // handed to the thread's work when it starts
    std::atomic<bool> done{false};
  };
  void ReapLocked();

  const std::size_t limit_;
  std::mutex mutex_;
  std::list<Slot> slots_;
};

}  // namespace orv::service
