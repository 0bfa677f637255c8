// The outgoing queue at work (`serve --sendmail`): a thread of its own
// hands each queued mail to the mail system, so that no request waits for
// it. A mail the mail system cannot take yet (exit 75, a time-out, a
// crash) is tried again after a growing pause, shown by `outbox list`;
// one it refuses, or one still not taken after kGiveUpMs, is taken out
// of the queue and its sender told by a mail in their own mailbox.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/ResultCodes.h"
#include "service/base/ServiceLog.h"
#include "service/mail/SendmailProgram.h"
#include "service/store/Store.h"

namespace orv::service {

class OutgoingQueue {
 public:
  static constexpr std::int64_t kFirstPauseMs = 60000;
  static constexpr std::int64_t kLongestPauseMs = 3600000;
  static constexpr std::int64_t kGiveUpMs = 5LL * 24 * 3600000;

  OutgoingQueue(Store& store, ServiceLog& log, std::string sendmailPath, std::int64_t timeoutMs);
  ~OutgoingQueue();
  OutgoingQueue(const OutgoingQueue&) = delete;
  OutgoingQueue& operator=(const OutgoingQueue&) = delete;

  // Starts the thread, which first takes what is queued already.
  Result Start(std::string& error);
  // Something was queued. Any thread.
  void Wake();
  // Ends a running program and the thread; once it returns no program of
  // the queue runs.
  void Stop();

  // The pause after the `attempts`-th failed attempt: a minute, doubling
  // up to an hour.
  static std::int64_t PauseAfter(int attempts);

 private:
  void Work();
  void HandOn(QueuedMail& mail);
  void TellSender(const QueuedMail& mail, const std::string& why);

  Store& store_;
  ServiceLog& log_;
  SendmailProgram program_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool woken_ = true;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace orv::service
