/*
 * Runs posted tasks on one thread, which sleeps on a condition variable until there is work, a
 * delayed task falls due or a stop is asked for. Posting and stopping change the shared queues and
 * flags under the mutex and then wake the thread.
 */
#include "engine/EngineWorker.h"

#include "platform/Clock.h"

namespace orv {

EngineWorker::~EngineWorker() { Stop(); }

void EngineWorker::Start() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (thread_.joinable()) return;
  accepting_ = true;
  stopping_ = false;
  thread_ = std::thread(&EngineWorker::Run, this);
}

bool EngineWorker::Post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!accepting_) return false;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
  return true;
}

bool EngineWorker::PostAfter(std::int64_t delayMs, std::function<void()> task) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!accepting_) return false;
    delayed_.emplace(Clock().SteadyMs() + delayMs, std::move(task));
  }
  wake_.notify_one();
  return true;
}

void EngineWorker::Stop() {
  std::thread ending;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
    // Moving the thread out under the lock leaves a second Stop nothing to join; the join itself
    // must happen unlocked, since Run needs the mutex to finish.
    ending = std::move(thread_);
  }
  wake_.notify_one();
  if (ending.joinable()) ending.join();
}

std::function<void()> EngineWorker::TakeDue() {
  std::function<void()> task;
  if (!tasks_.empty()) {
    task = std::move(tasks_.front());
    tasks_.pop_front();
  } else if (!delayed_.empty() && (stopping_ || delayed_.begin()->first <= Clock().SteadyMs())) {
    task = std::move(delayed_.begin()->second);
    delayed_.erase(delayed_.begin());
  }
  return task;
}

void EngineWorker::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (std::function<void()> task = TakeDue()) {
      // Unlocked while the task runs, so that it can post further tasks itself.
      lock.unlock();
      task();
      lock.lock();
      continue;
    }
    if (stopping_ && delayed_.empty()) break;
    if (delayed_.empty()) {
      // Nothing waits for a time: wait for work, not on the clock.
      wake_.wait(lock, [&] { return stopping_ || !tasks_.empty() || !delayed_.empty(); });
    } else {
      const std::int64_t until = delayed_.begin()->first;
      // An earlier delayed task also ends the wait, because the deadline was taken from the old
      // first entry.
      Clock().WaitUntil(wake_, lock, until, [&] {
        return stopping_ || !tasks_.empty() || delayed_.begin()->first < until;
      });
    }
  }
  // Cleared under the same lock that found both queues empty, so a task accepted during the stop
  // is still run.
  accepting_ = false;
}

}  // namespace orv
