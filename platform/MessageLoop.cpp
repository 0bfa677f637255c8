/*
 * Queues tasks under one mutex and runs them with it released, so a task may itself call Post or
 * Quit. An empty function in the queue is the quit message, so a posted task must hold a callable.
 */
#include "platform/MessageLoop.h"

namespace orv {

bool MessageLoop::Post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (quitPosted_) return false;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
  return true;
}

void MessageLoop::Quit() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (quitPosted_) return;
    quitPosted_ = true;
    tasks_.push_back(nullptr);  // the quit message itself
  }
  wake_.notify_all();
}

bool MessageLoop::RunNext(std::unique_lock<std::mutex>& lock) {
  std::function<void()> task = std::move(tasks_.front());
  tasks_.pop_front();
  if (!task) {
    quitReached_ = true;
    return false;
  }
  lock.unlock();
  task();
  lock.lock();
  return true;
}

void MessageLoop::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!quitReached_) {
    wake_.wait(lock, [&] { return !tasks_.empty(); });
    if (!RunNext(lock)) break;
  }
}

int MessageLoop::RunPending() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The count is fixed up front: with three tasks queued, one that the first of them posts waits
  // for the next call.
  std::size_t count = tasks_.size();
  int ran = 0;
  while (count-- > 0 && !quitReached_ && RunNext(lock)) ++ran;
  return ran;
}

}  // namespace orv
