/*
 * Runs one worker thread that takes due mails from the stored outbox one at a time and gives each
 * to the sendmail program. The outcome decides whether a mail is removed, postponed or returned to
 * its sender with a notice. The queue itself lives in the Store; the mutex guards only the two
 * flags through which Wake and Stop reach the worker.
 */
#include "service/mail/OutgoingQueue.h"

#include <algorithm>

#include "platform/Clock.h"
#include "service/base/ServiceTime.h"
#include "service/mail/MailParser.h"

namespace orv::service {
namespace {

// The longest wait between two looks at the queue, whatever it holds.
constexpr std::int64_t kLongestWaitMs = 3600000;
constexpr const char* kBoundary = "=_orvantide_returned_mail";

std::string Joined(const std::vector<std::string>& recipients) {
  std::string text;
  for (const std::string& recipient : recipients) text += (text.empty() ? "" : ", ") + recipient;
  return text;
}

// The notice for the sender, with the mail that was not sent attached.
std::string ReturnedMail(const QueuedMail& mail, const std::string& subject,
                         const std::string& why) {
  // Written as a complete MIME message because TellSender puts it through ParseDeliveredMail,
  // where the text part becomes the body and the returned mail an ".eml" attachment.
  return "From: Mail Delivery System <MAILER-DAEMON@localhost>\r\n"
         "To: <" +
         mail.sender +
         ">\r\n"
         "Subject: Undelivered mail: " +
         subject +
         "\r\n"
         "MIME-Version: 1.0\r\n"
         "Content-Type: multipart/mixed; boundary=\"" +
         kBoundary + "\"\r\n\r\n--" + kBoundary +
         "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
         "Your mail to " +
         Joined(mail.recipients) + " could not be sent: " + why +
         ".\r\nIt is attached as it was.\r\n\r\n--" + kBoundary +
         "\r\nContent-Type: message/rfc822\r\n\r\n" + mail.message + "\r\n--" + kBoundary +
         "--\r\n";
}

}  // namespace

OutgoingQueue::OutgoingQueue(Store& store, ServiceLog& log, std::string sendmailPath,
                             std::int64_t timeoutMs)
    : store_(store), log_(log), program_(std::move(sendmailPath), timeoutMs) {}

// The worker uses `store_` and `log_` by reference, so it must be joined here while both still
// exist; destroying a joinable std::thread would also end the process.
OutgoingQueue::~OutgoingQueue() { Stop(); }

std::int64_t OutgoingQueue::PauseAfter(int attempts) {
  std::int64_t pause = kFirstPauseMs;
  // Attempt 1 waits 60 s, attempt 2 waits 120 s and attempt 6 waits 1920 s; attempt 7 would reach
  // 3840 s and is cut to 3600 s. Stopping at the limit also keeps a large count from overflowing.
  for (int i = 1; i < attempts && pause < kLongestPauseMs; ++i) pause *= 2;
  return std::min(pause, kLongestPauseMs);
}

Result OutgoingQueue::Start(std::string& error) {
  try {
    // Call Start once: assigning over a thread that is still joinable terminates the process.
    thread_ = std::thread([this] { Work(); });
  } catch (const std::exception&) {
    error = "cannot start the thread of the outgoing queue";
    return E_FAIL;
  }
  return S_OK;
}

void OutgoingQueue::Wake() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Set under the mutex, so a wake that arrives while the worker is busy is still seen when it
    // next tests the flag.
    woken_ = true;
  }
  changed_.notify_all();
}

void OutgoingQueue::Stop() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  // Comes after `stopping_` is set, so when the cancelled Run returns, the worker finds the flag
  // at the top of its loop and leaves. Without the cancel, the join could last as long as the
  // program's time-out.
  program_.Cancel();
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void OutgoingQueue::Work() {
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (stopping_) return;
      // Cleared before the queue is read. A mail queued during or after the read sets it again and
      // ends the wait below at once; clearing it later could lose that wake.
      woken_ = false;
    }
    QueuedMail mail;
    bool found = false;
    std::int64_t nextTryMs = INT64_MAX;
    if (store_.outbox().NextDue(UtcNowMs(), mail, found, nextTryMs) != S_OK) {
      log_.Info("outbox: cannot read the queue (database busy?), trying again later");
      nextTryMs = UtcNowMs() + kFirstPauseMs;
    } else if (found) {
      HandOn(mail);
      // Looks again without waiting, so all due mails are worked off before the thread sleeps,
      // with a check for a stop between them.
      continue;
    }
    // INT64_MAX means that NextDue named no next try. A time already past gives a negative
    // difference, which becomes 0; one 90 s ahead gives 90000.
    const std::int64_t waitMs = std::clamp<std::int64_t>(
        nextTryMs == INT64_MAX ? kLongestWaitMs : nextTryMs - UtcNowMs(), 0, kLongestWaitMs);
    std::unique_lock<std::mutex> lock(mutex_);
    Clock().WaitUntil(changed_, lock, Clock().SteadyMs() + waitMs,
                      [this] { return woken_ || stopping_; });
  }
}

void OutgoingQueue::HandOn(QueuedMail& mail) {
  std::string failure;
  const HandOnOutcome outcome = program_.Run(mail.sender, mail.recipients, mail.message, failure);
  const std::string name = "outbox: mail " + std::to_string(mail.id) + " of " + mail.user;
  if (outcome == HandOnOutcome::kTaken) {
    log_.Info(name + " handed to the mail system");
    if (store_.outbox().Remove(mail.id) != S_OK) {
      log_.Info(name + " could not be taken out of the queue");
    }
    return;
  }
  const int attempts = mail.attempts + 1;
  const std::int64_t now = UtcNowMs();
  // The age counts from when the mail was queued and is tested only after a failed attempt, so
  // even a mail older than the limit is tried once more.
  if (outcome == HandOnOutcome::kTryLater && now - mail.queuedMs < kGiveUpMs) {
    const std::int64_t pause = PauseAfter(attempts);
    log_.Info(name + ": " + failure + "; tried again in " + std::to_string(pause / 1000) + " s");
    if (store_.outbox().Postpone(mail.id, attempts, now + pause, failure) != S_OK) {
      log_.Info(name + " could not be postponed");
    }
    return;
  }
  const std::string why = outcome == HandOnOutcome::kRefused
                              ? "the mail system refused it (" + failure + ")"
                              : "the mail system did not take it in " + std::to_string(attempts) +
                                    " attempts (" + failure + ")";
  log_.Info(name + " given up: " + why);
  // Told before the mail is removed: a crash between the two steps leaves it in the queue instead
  // of losing it without a word.
  TellSender(mail, why);
  if (store_.outbox().Remove(mail.id) != S_OK) {
    log_.Info(name + " could not be taken out of the queue");
  }
}

void OutgoingQueue::TellSender(const QueuedMail& mail, const std::string& why) {
  Mail original;
  const std::string subject = ParseDeliveredMail(mail.message, original) ? original.subject : "";
  Mail notice;
  // The chain stops at the first failure, so the client is notified only of a notice that was
  // stored. The notice goes straight into the mailbox and not through this queue, so it cannot
  // itself be returned.
  if (!ParseDeliveredMail(ReturnedMail(mail, subject, why), notice) ||
      store_.mails().Add(mail.user, notice) != S_OK ||
      store_.notices().Notify(mail.user, "MESSAGE") != S_OK) {
    log_.Info("outbox: cannot tell " + mail.user + " that mail " + std::to_string(mail.id) +
              " was not sent");
  }
}

}  // namespace orv::service
