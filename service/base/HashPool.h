// The threads that compute password hashes, apart from the request
// workers: at most `threads` hashes run at once, and an attempt beyond
// that is refused at once rather than queued. A worker waits only for its
// own hash, so no more workers than the pool has threads ever wait on
// hashing (Login and Register run on workers of their own besides, see
// service/net/EventLoop.h), and requests and pushes keep the others.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orv::service {

class HashPool {
 public:
  // Two of the event loop's four request workers at most.
  static constexpr std::size_t kThreads = 2;

  explicit HashPool(std::size_t threads = kThreads);
  // Joins the threads; a hash that runs finishes first.
  ~HashPool();
  HashPool(const HashPool&) = delete;
  HashPool& operator=(const HashPool&) = delete;

  // Runs `job` on a thread of the pool and returns once it has run: true.
  // False at once, `job` not run, when every thread has a hash already.
  // Any thread.
  [[nodiscard]] bool Run(const std::function<void()>& job);

 private:
  struct Job {
    const std::function<void()>* work;
    bool done = false;
  };

  void Serve();

  const std::size_t threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::deque<Job*> queue_;
  std::size_t admitted_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace orv::service
