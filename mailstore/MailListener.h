// The mail listener: a thread of its own that watches the client store for
// what the user does in a mail program (CEMailStoreAdviseSink). It opens a
// session and the store of its own, advises the store, and runs its message
// loop, through which the store delivers the notifications, until it is
// stopped.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "config/Settings.h"
#include "events/IEventReporter.h"
#include "mailstore/IMailListener.h"
#include "platform/MessageLoop.h"
#include "store/IMessageService.h"

namespace orv {

class MailListener final : public IMailListener {
 public:
  // All borrowed; they outlive the listener. `engine` receives the fetches.
  MailListener(IMessageService& service, IEventReporter& engine, Settings& settings);
  // Stops the thread.
  ~MailListener() override;
  MailListener(const MailListener&) = delete;
  MailListener& operator=(const MailListener&) = delete;

  // Starts the thread and returns once it listens (0) or has ended because
  // the client store could not be opened or advised (that failure). 0 when
  // the thread runs already.
  Result Start() override;
  // Posts the thread's quit message and waits for it to end. Idempotent.
  void Stop() override;
  // Posts the pass over the received mail to the thread (DownloadResume.h).
  void ResumeDownloads() override;

 private:
  void Run(MessageLoop& loop);
  void Started(Result result);
  void DropLoop();

  IMessageService& service_;
  IEventReporter& engine_;
  Settings& settings_;
  std::unique_ptr<MessageLoop> loop_;  // replaced under mutex_
  // The thread's store while its loop runs; used only on the thread.
  IMsgStore* store_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable startedChanged_;
  std::optional<Result> started_;
};

}  // namespace orv
