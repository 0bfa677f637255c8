// A message target with a thread of its own: messages are handled one at a
// time, in the order they arrive, by the handler given at construction.
// Used where no Qt window exists (tests, the command-line demo).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "platform/MessageRegistry.h"

namespace orv {

class ThreadMessageTarget final : public IMessageTarget {
 public:
  using Handler = std::function<MessageParam(std::uint32_t, MessageParam, MessageParam)>;

  explicit ThreadMessageTarget(Handler handler);
  // Stops the thread after the messages already queued; senders still
  // waiting get 0.
  ~ThreadMessageTarget() override;
  ThreadMessageTarget(const ThreadMessageTarget&) = delete;
  ThreadMessageTarget& operator=(const ThreadMessageTarget&) = delete;

  void Post(std::uint32_t message, MessageParam wParam, MessageParam lParam) override;
  MessageParam Send(std::uint32_t message, MessageParam wParam, MessageParam lParam) override;
  // Stops accepting messages and ends the thread; idempotent.
  void Shutdown();
  std::thread::id ThreadId() const { return thread_.get_id(); }

 private:
  struct Item {
    std::uint32_t message;
    MessageParam wParam;
    MessageParam lParam;
    std::promise<MessageParam>* reply;  // null for posted messages
  };
  void Run();

  Handler handler_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Item> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace orv
