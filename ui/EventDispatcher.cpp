#include "ui/EventDispatcher.h"

#include "events/PostOrLog.h"

namespace orv {

// thread_ is declared last, so the mutex, queue and flags exist before Loop touches them.
EventDispatcher::EventDispatcher(IEventReporter& reporter)
    : reporter_(reporter), thread_([this] { Loop(); }) {}

EventDispatcher::~EventDispatcher() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

const IEvent* EventDispatcher::Post(std::unique_ptr<IEvent> event) {
  const IEvent* handle = event.get();
  // The event travels in a shared pointer because std::function must be
  // copyable; it is handed over exactly once.
  auto held = std::make_shared<std::unique_ptr<IEvent>>(std::move(event));
  Queue(
      [this, held] {
        PostOrLog(reporter_, std::move(*held), "A screen's event could not be queued: ");
      },
      false);
  return handle;
}

void EventDispatcher::Cancel(const IEvent* handle, std::function<void(Result)> done) {
  Queue(
      [this, handle, done = std::move(done)] {
        const Result result = reporter_.CancelEvent(handle);
        if (done) done(result);
      },
      false);
}

void EventDispatcher::Run(std::function<void()> task) { Queue(std::move(task), false); }

void EventDispatcher::Finish(std::function<void()> last) { Queue(std::move(last), true); }

void EventDispatcher::Queue(std::function<void()> task, bool last) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (finished_) return;  // dropping the task frees what it holds
    tasks_.push_back(std::move(task));
    // Set after the push, so the last task itself still gets in.
    if (last) finished_ = true;
  }
  wake_.notify_one();
}

void EventDispatcher::AwaitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return tasks_.empty() && !running_; });
}

void EventDispatcher::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;  // stopping, and nothing left to run
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    running_ = true;
    // Unlocked while the task runs, so that it and other threads can queue more.
    lock.unlock();
    task();
    // Frees the captures before running_ is cleared, so AwaitIdle does not return while they still
    // exist.
    task = nullptr;
    lock.lock();
    running_ = false;
    if (tasks_.empty()) idle_.notify_all();
  }
}

}  // namespace orv
