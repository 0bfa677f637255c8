// The tunnel's receiver: records what the tunnel posts and how often it
// said that the service accepted the session. PostEvent can be held, to
// play an engine that is busy or holds its lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "events/Events.h"
#include "transport/ITunnel.h"

namespace orv::test {

struct PostedEvent {
  std::int32_t category;
  std::int32_t operation;
  std::int32_t priority;
  WindowHandle window;  // 0 also for events that cannot carry one
  bool operator==(const PostedEvent&) const = default;
};

class RecordingReporter final : public ITunnelReceiver {
 public:
  Result PostEvent(std::unique_ptr<IEvent> event) override {
    std::unique_lock<std::mutex> lock(mutex_);
    ++entered_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !held_; });
    const auto* reportable = dynamic_cast<const IReportableEvent*>(event.get());
    events_.push_back({event->category, event->operation, event->priority,
                       reportable != nullptr ? reportable->GetWindow() : 0});
    if (const auto* login = dynamic_cast<const EventLogin*>(event.get())) {
      loginUsers_.push_back(login->user.userName);
    }
    changed_.notify_all();
    return S_OK;
  }
  Result CancelEvent(const IEvent*) override { return S_OK; }
  void OnOperationResult(Result) override {}
  void OnSessionAccepted() override {
    std::lock_guard<std::mutex> guard(mutex_);
    ++accepted_;
    changed_.notify_all();
  }
  int accepted() {
    std::lock_guard<std::mutex> guard(mutex_);
    return accepted_;
  }

  std::vector<PostedEvent> events() {
    std::lock_guard<std::mutex> guard(mutex_);
    return events_;
  }
  std::vector<std::string> loginUsers() {
    std::lock_guard<std::mutex> guard(mutex_);
    return loginUsers_;
  }
  bool AwaitCount(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10),
                             [&] { return events_.size() >= count; });
  }
  // From now on PostEvent blocks until Release.
  void Hold() {
    std::lock_guard<std::mutex> guard(mutex_);
    held_ = true;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      held_ = false;
    }
    changed_.notify_all();
  }
  // Waits until `count` calls of PostEvent have begun.
  bool AwaitEntered(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return entered_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<PostedEvent> events_;
  std::vector<std::string> loginUsers_;
  bool held_ = false;
  int entered_ = 0;
  int accepted_ = 0;
};

}  // namespace orv::test
