#include "ui/UiMessageTarget.h"

#include <QThread>
#include <algorithm>

namespace orv {

SentMessage::SentMessage() = default;

SentMessage::~SentMessage() { Drop(); }

bool SentMessage::Complete(MessageParam result, const std::function<void()>& write) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (answered_) return false;
  if (write) write();
  answered_ = true;
  promise_.set_value(result);
  return true;
}

bool SentMessage::Pending() {
  std::lock_guard<std::mutex> guard(mutex_);
  return !answered_;
}

UiMessageTarget::UiMessageTarget(QObject* receiver, Handler handler)
    : receiver_(receiver), handler_(std::move(handler)) {}

void UiMessageTarget::RunOnUiThread(std::function<void()> task) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (receiver_ == nullptr) return;
  // Queued for the receiver's thread; Qt discards it with the receiver, and
  // it does nothing once the target was closed meanwhile.
  QMetaObject::invokeMethod(
      receiver_,
      [open = open_, task = std::move(task)] {
        if (open->load()) task();
      },
      Qt::QueuedConnection);
}

void UiMessageTarget::Deliver(std::uint32_t message, MessageParam wParam, MessageParam lParam,
                              std::shared_ptr<SentMessage> reply) {
  Handler handler;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    handler = handler_;
  }
  // A dropped task drops the reply with it: the sender gets 0.
  RunOnUiThread(
      [handler, message, wParam, lParam, reply] { handler(message, wParam, lParam, reply); });
}

void UiMessageTarget::Post(std::uint32_t message, MessageParam wParam, MessageParam lParam) {
  Deliver(message, wParam, lParam, nullptr);
}

MessageParam UiMessageTarget::Send(std::uint32_t message, MessageParam wParam,
                                   MessageParam lParam) {
  auto reply = std::make_shared<SentMessage>();
  std::future<MessageParam> answer = reply->Future();
  Handler sameThreadHandler;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (receiver_ == nullptr) return 0;
    if (receiver_->thread() == QThread::currentThread()) {
      sameThreadHandler = handler_;
    } else {
      waiting_.erase(
          std::remove_if(waiting_.begin(), waiting_.end(),
                         [](const std::weak_ptr<SentMessage>& w) { return w.expired(); }),
          waiting_.end());
      waiting_.push_back(reply);
    }
  }
  if (sameThreadHandler) {
    // Sent from the user-interface thread itself: handled at once. An
    // answer that would come later cannot be waited for here, and must not
    // write into the caller's memory after it returned.
    sameThreadHandler(message, wParam, lParam, reply);
    reply->Drop();
    return answer.get();
  }
  Deliver(message, wParam, lParam, std::move(reply));
  return answer.get();
}

void UiMessageTarget::Close() {
  std::vector<std::weak_ptr<SentMessage>> waiting;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    receiver_ = nullptr;
    open_->store(false);
    waiting.swap(waiting_);
  }
  for (auto& weak : waiting) {
    if (auto reply = weak.lock()) reply->Drop();
  }
}

}  // namespace orv
