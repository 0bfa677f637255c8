// The queue of mail to send, as a sendmail-like program keeps one: mail in
// the client's Outbox waits there while the client is stopped or logged
// out and is posted as an EventSendEmail once it is logged in; a mail whose
// attempt failed is posted again when its back-off has passed (the
// reader's RetryLater sets it). A thread of its own looks at the whole
// Outbox after each login, after each send that ended and when the next
// back-off ends on the process clock; it opens a session and the client
// store of its own for each look. The mail listener posts through it (it
// is the listener's engine), so that a mail is posted once however the
// listener's notice and a look meet.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "config/Settings.h"
#include "events/IEventReporter.h"
#include "mailstore/ISendQueue.h"
#include "store/IMessageService.h"

namespace orv {

// What the queue holds after a look at the Outbox.
struct SendQueueState {
  int waiting = 0;             // mail in the Outbox not yet sent
  int loggedOut = 0;           // of them: waiting for a login
  int backingOff = 0;          // of them: waiting after a failed attempt
  int sending = 0;             // of them: in a send request or posted for one
  std::int64_t nextTryMs = 0;  // ms to the next attempt after a failure; 0: none

  bool operator==(const SendQueueState&) const = default;
};

class SendQueue final : public ISendQueue, public IEventReporter {
 public:
  // Called on the queue's thread after a look whose result differs from
  // the one before.
  using StateObserver = std::function<void(const SendQueueState&)>;

  // Borrowed; they outlive the queue.
  SendQueue(IMessageService& service, Settings& settings);
  ~SendQueue() override;
  SendQueue(const SendQueue&) = delete;
  SendQueue& operator=(const SendQueue&) = delete;

  // Must come before Start.
  void SetObserver(StateObserver observer) { observer_ = std::move(observer); }
  // Starts the thread, which posts to `engine` (borrowed), and has it look
  // at the Outbox once. Does nothing when it runs already.
  void Start(IEventReporter& engine);
  // Ends the thread; idempotent.
  void Stop();

  void LoggedIn() override;
  void SendEnded(const std::string& entryId) override;

  // To the engine given to Start; an EventSendEmail for a mail posted and
  // not yet ended is dropped (S_OK), and one while logged out is held for
  // the login (the queue looks at the Outbox again, S_OK).
  Result PostEvent(std::unique_ptr<IEvent> event) override;
  Result CancelEvent(const IEvent* event) override;
  void OnOperationResult(Result code) override;

 private:
  void Run();
  // Posts what is due; returns when the next mail that waits after a
  // failure is due (Unix ms), 0 when none is.
  std::int64_t Look();
  void Wake();
  // Records `entryId` as posted; false when it is already.
  bool Claim(const std::string& entryId);

  IMessageService& service_;
  Settings& settings_;
  IEventReporter* engine_ = nullptr;
  StateObserver observer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool woken_ = false;
  bool stopping_ = false;
  std::set<std::string> posted_;  // entry-ID texts posted and not yet ended
  SendQueueState reported_;
  std::thread thread_;
};

}  // namespace orv
