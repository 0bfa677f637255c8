/*
 * Runs a handler on one worker thread fed by a mutex-guarded queue. Post leaves an item and
 * returns, while Send adds a pointer to a promise on its own stack and blocks until Run fulfils
 * it. Shutdown sets stopping_, which refuses new items; Run then drains the queue, still handling
 * posted items but answering queued sends with 0.
 */
#include "platform/ThreadMessageTarget.h"

namespace orv {

ThreadMessageTarget::ThreadMessageTarget(Handler handler) : handler_(std::move(handler)) {
  thread_ = std::thread(&ThreadMessageTarget::Run, this);
}

ThreadMessageTarget::~ThreadMessageTarget() { Shutdown(); }

void ThreadMessageTarget::Shutdown() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // On the worker itself a join would wait for its own end, so it is skipped there.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void ThreadMessageTarget::Post(std::uint32_t message, MessageParam wParam, MessageParam lParam) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (stopping_) return;
    queue_.push_back(Item{message, wParam, lParam, nullptr});
  }
  wake_.notify_one();
}

MessageParam ThreadMessageTarget::Send(std::uint32_t message, MessageParam wParam,
                                       MessageParam lParam) {
  // Called from the handler, this runs at once, ahead of queued messages, since waiting for its
  // own thread would never end.
  if (std::this_thread::get_id() == thread_.get_id()) return handler_(message, wParam, lParam);
  std::promise<MessageParam> reply;
  auto answer = reply.get_future();
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (stopping_) return 0;
    queue_.push_back(Item{message, wParam, lParam, &reply});
  }
  wake_.notify_one();
  return answer.get();
}

void ThreadMessageTarget::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping and drained
    Item item = queue_.front();
    queue_.pop_front();
    if (stopping_ && item.reply != nullptr) {
      item.reply->set_value(0);
      continue;
    }
    // Unlocked so that the handler can call Post or Shutdown, which take the same mutex.
    lock.unlock();
    const MessageParam result = handler_(item.message, item.wParam, item.lParam);
    if (item.reply != nullptr) item.reply->set_value(result);
    lock.lock();
  }
}

}  // namespace orv
