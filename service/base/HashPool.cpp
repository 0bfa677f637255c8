/*
 * Hands jobs from Run() to a fixed set of threads through a queue of pointers. Both sides share
 * one mutex; admitted_ counts the callers inside Run() whose job was taken.
 */
#include "service/base/HashPool.h"

namespace orv::service {

HashPool::HashPool(std::size_t threads) : threads_(threads) {
  workers_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { Serve(); });
}

HashPool::~HashPool() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

bool HashPool::Run(const std::function<void()>& job) {
  Job entry{&job};
  std::unique_lock<std::mutex> lock(mutex_);
  if (admitted_ >= threads_ || stopping_) return false;
  ++admitted_;
  queue_.push_back(&entry);
  wake_.notify_one();
  // The entry lives on this stack frame and the queue holds its address, so Run() must not return
  // before the job is done.
  finished_.wait(lock, [&] { return entry.done; });
  --admitted_;
  return true;
}

void HashPool::Serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // An empty queue here means stopping, so jobs already queued still run before the thread ends.
    if (queue_.empty()) return;
    Job* job = queue_.front();
    queue_.pop_front();
    lock.unlock();
    (*job->work)();
    lock.lock();
    job->done = true;
    // Callers share this condition, and waking just one might pick a caller whose job is not the
    // finished one.
    finished_.notify_all();
  }
}

}  // namespace orv::service
