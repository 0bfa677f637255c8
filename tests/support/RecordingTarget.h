// A message target that records every message it handles, on its own thread,
// and answers SendMessage with a chosen function.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/MessageRegistry.h"
#include "platform/ThreadMessageTarget.h"

namespace orv::test {

// Registers a message target whose handler notes each message with the thread it ran on, then
// returns the chosen answer. The handler and the test share the list, so mutex_ guards it and
// readers get copies. The target is registered on construction; on destruction it is unregistered,
// then shut down.
struct RecordedMessage {
  std::uint32_t message;
  MessageParam wParam;
  MessageParam lParam;
  std::thread::id thread;
};

class RecordingTarget {
 public:
  using Answer = std::function<MessageParam(std::uint32_t, MessageParam, MessageParam)>;

  explicit RecordingTarget(const std::string& className, Answer answer = nullptr)
      : answer_(std::move(answer)) {
    // The handler keeps a pointer to this object, which is why copying is deleted.
    target_ = std::make_shared<ThreadMessageTarget>(
        [this](std::uint32_t message, MessageParam wParam, MessageParam lParam) {
          {
            std::lock_guard<std::mutex> guard(mutex_);
            messages_.push_back({message, wParam, lParam, std::this_thread::get_id()});
          }
          // Called after the lock is released, so an answer function may itself call messages() or
          // count(). Without one, the answer is 0.
          return answer_ ? answer_(message, wParam, lParam) : 0;
        });
    handle_ = MessageRegistry::Instance().Register(className, target_);
  }
  ~RecordingTarget() {
    MessageRegistry::Instance().Unregister(handle_);
    target_->Shutdown();
  }
  RecordingTarget(const RecordingTarget&) = delete;
  RecordingTarget& operator=(const RecordingTarget&) = delete;

  WindowHandle handle() const { return handle_; }
  std::thread::id threadId() const { return target_->ThreadId(); }
  std::vector<RecordedMessage> messages() {
    std::lock_guard<std::mutex> guard(mutex_);
    return messages_;
  }
  std::size_t count() {
    std::lock_guard<std::mutex> guard(mutex_);
    return messages_.size();
  }
  // Messages with this number, in arrival order.
  std::vector<RecordedMessage> messages(std::uint32_t message) {
    std::vector<RecordedMessage> found;
    // messages() locks and returns a copy, so this method must not hold the non-recursive mutex_
    // itself.
    for (const auto& m : messages()) {
      if (m.message == message) found.push_back(m);
    }
    return found;
  }

 private:
  Answer answer_;
  std::mutex mutex_;
  std::vector<RecordedMessage> messages_;
  std::shared_ptr<ThreadMessageTarget> target_;
  WindowHandle handle_ = 0;
};

}  // namespace orv::test
