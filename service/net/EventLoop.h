// The service's one event loop: a single thread runs every socket of the
// three ports, the wake-up socket and the deadlines (ClockTimers); a small
// fixed pool of worker threads takes the work that blocks (password
// hashing, the database, the handlers), so no connection waits for
// another's work. Everything a connection does happens on the loop thread.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>

#include "platform/ResultCodes.h"
#include "service/families/ServiceContext.h"
#include "service/net/ClockTimers.h"
#include "service/net/MemoryBudget.h"
#include "service/net/UnfinishedRequests.h"

namespace orv::service {

class Connection;

class EventLoop {
 public:
  static constexpr std::size_t kWorkerThreads = 4;
  static constexpr std::size_t kOpenWorkerThreads = 2;

  EventLoop(ServiceContext& context, std::size_t memoryBudget);
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Starts the timer thread and the loop thread.
  Result Start(std::string& error);
  // Runs `closeOnLoop` on the loop, closes every connection, ends the loop
  // and the timer thread and joins the workers: work that runs finishes,
  // work still queued is dropped. Once.
  void Stop(std::function<void()> closeOnLoop);

  boost::asio::io_context& io() { return io_; }
  ClockTimers& timers() { return timers_; }
  MemoryBudget& budget() { return budget_; }
  // The HTTP requests still being read; loop thread only.
  UnfinishedRequests& unfinished() { return unfinished_; }
  ServiceContext& context() { return context_; }
  // Every open connection; loop thread only.
  std::unordered_set<std::shared_ptr<Connection>>& connections() { return connections_; }

  // Runs `work` on a worker and then `done(result)` on the loop. `work`
  // must not throw. Work for a request without a session (a login or a
  // registration, each a password hash) runs on workers of its own, so that
  // a flood of them never delays the users' requests and pushes.
  template <typename Work, typename Done>
  void Offload(Work work, Done done, bool withoutSession = false) {
    boost::asio::post(withoutSession ? openWorkers_ : workers_, [this, work = std::move(work),
                                                                 done = std::move(done)]() mutable {
      auto result = work();
      boost::asio::post(io_, [done = std::move(done), result = std::move(result)]() mutable {
        done(std::move(result));
      });
    });
  }
  // Runs `work` on the loop. Any thread.
  template <typename Work>
  void Post(Work work) {
    boost::asio::post(io_, std::move(work));
  }

 private:
  ServiceContext& context_;
  MemoryBudget budget_;  // outlives every request that holds part of it
  boost::asio::io_context io_{1};
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> keepRunning_;
  std::unordered_set<std::shared_ptr<Connection>> connections_;
  UnfinishedRequests unfinished_;
  ClockTimers timers_;
  boost::asio::thread_pool workers_{kWorkerThreads};
  boost::asio::thread_pool openWorkers_{kOpenWorkerThreads};
  std::thread thread_;
  bool started_ = false;
};

}  // namespace orv::service
