#include "engine/EngineWorker.h"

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

void EngineWorker::Stop() {
  std::thread ending;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
    ending = std::move(thread_);
  }
  wake_.notify_one();
  if (ending.joinable()) ending.join();
}

void EngineWorker::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // Waits for work, not for time: nothing here depends on the clock.
    wake_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) break;
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
  accepting_ = false;
}

}  // namespace orv
