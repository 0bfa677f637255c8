// The service's outgoing queue: mail its users sent to addresses outside
// the service. Each entry keeps the message as it is handed on (RFC 5322)
// and its envelope; with `serve --sendmail` the service hands it to the
// mail system, and an entry the mail system could not take yet keeps its
// attempts, when it is tried next and why the last attempt failed
// (`outgoing_tries`). Without --sendmail it waits for a person.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ResultCodes.h"
#include "service/store/Database.h"

namespace orv::service {

struct QueuedMail {
  std::int64_t id = 0;
  std::string user;
  std::string sender;                   // the envelope sender (an account address)
  std::vector<std::string> recipients;  // envelope recipients
  std::int64_t queuedMs = 0;            // Unix milliseconds
  std::string message;                  // List leaves it empty
  std::int64_t messageBytes = 0;
  int attempts = 0;            // hand-ons that failed so far
  std::int64_t nextTryMs = 0;  // Unix milliseconds; 0: at once
  std::string lastError;       // why the last attempt failed
};

class OutboxStore {
 public:
  explicit OutboxStore(Database& db) : db_(db) {}
  OutboxStore(const OutboxStore&) = delete;
  OutboxStore& operator=(const OutboxStore&) = delete;

  // Queues the mail and sets its id; then calls the listener.
  Result Add(QueuedMail& mail);
  // Every queued mail without its message, oldest first.
  Result List(std::vector<QueuedMail>& out);
  // The mail to try first, with its message: `found` when it is due at
  // `nowMs`; otherwise `nextTryMs` says when the first one is (INT64_MAX:
  // the queue is empty).
  Result NextDue(std::int64_t nowMs, QueuedMail& mail, bool& found, std::int64_t& nextTryMs);
  // Records a failed attempt: tried again at `nextTryMs`.
  Result Postpone(std::int64_t id, int attempts, std::int64_t nextTryMs, const std::string& error);
  // Takes the mail out of the queue (handed on, or given up).
  Result Remove(std::int64_t id);
  // How many mails of `user` wait, and their bytes.
  Result Usage(const std::string& user, std::int64_t& count, std::int64_t& bytes);
  // Called on the adding thread after each successful Add (null: none).
  void SetListener(std::function<void()> listener);

 private:
  Database& db_;
  std::mutex listenerMutex_;
  std::function<void()> listener_;
};

}  // namespace orv::service
