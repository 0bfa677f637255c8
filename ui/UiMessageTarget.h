// A window of the user interface as a target of the message registry.
// Messages from any thread are handled on the user-interface thread (the
// thread of the receiving QObject). A sender that uses SendMessage waits
// until the handler answers, which may be much later (after the user has
// answered a question); the user-interface thread keeps running meanwhile.
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/MessageRegistry.h"

namespace orv {

// The answer to one sent message. The sender waits until Complete is called
// or the answer is dropped (then it gets 0).
class SentMessage {
 public:
  SentMessage();
  // Answers 0 when nobody answered.
  ~SentMessage();
  SentMessage(const SentMessage&) = delete;
  SentMessage& operator=(const SentMessage&) = delete;

  // When the sender still waits: runs `write` (which may fill what lParam
  // points to: the sender's memory is alive until then), then releases the
  // sender with `result`. Returns false, running nothing, once the sender
  // has been released.
  bool Complete(MessageParam result, const std::function<void()>& write = nullptr);
  // Releases the sender with 0 without writing anything.
  void Drop() { Complete(0); }
  bool Pending();
  std::future<MessageParam> Future() { return promise_.get_future(); }

 private:
  std::mutex mutex_;
  bool answered_ = false;
  std::promise<MessageParam> promise_;
};

class UiMessageTarget final : public IMessageTarget {
 public:
  // `reply` is null for a posted message. The handler may keep it and
  // complete it later; the message is answered 0 when it drops it.
  using Handler = std::function<void(std::uint32_t message, MessageParam wParam,
                                     MessageParam lParam, std::shared_ptr<SentMessage> reply)>;

  // `receiver` lives on the user-interface thread and outlives every call
  // of the handler (Qt drops what is still queued for it when it goes).
  UiMessageTarget(QObject* receiver, Handler handler);

  void Post(std::uint32_t message, MessageParam wParam, MessageParam lParam) override;
  MessageParam Send(std::uint32_t message, MessageParam wParam, MessageParam lParam) override;
  // Runs `task` on the user-interface thread unless the target is closed
  // by then; safe from any thread (the dispatcher's results come this way).
  void RunOnUiThread(std::function<void()> task);
  // On the user-interface thread, before the receiver goes: later messages
  // and tasks are dropped and every sender still waiting is released with 0.
  void Close();

 private:
  void Deliver(std::uint32_t message, MessageParam wParam, MessageParam lParam,
               std::shared_ptr<SentMessage> reply);

  std::mutex mutex_;
  QObject* receiver_;  // null once closed
  std::shared_ptr<std::atomic<bool>> open_ = std::make_shared<std::atomic<bool>>(true);
  Handler handler_;
  std::vector<std::weak_ptr<SentMessage>> waiting_;
};

}  // namespace orv
