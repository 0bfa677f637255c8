// The service's outgoing queue: mail its users sent to addresses outside
// the service while no mail system was given to `serve` (--sendmail). Each
// entry keeps the message as it would have been handed on (RFC 5322) and
// its envelope, for a person to deliver or inspect.
#pragma once

#include <cstdint>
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
};

class OutboxStore {
 public:
  explicit OutboxStore(Database& db) : db_(db) {}
  OutboxStore(const OutboxStore&) = delete;
  OutboxStore& operator=(const OutboxStore&) = delete;

  // Queues the mail and sets its id.
  Result Add(QueuedMail& mail);
  // Every queued mail without its message, oldest first.
  Result List(std::vector<QueuedMail>& out);

 private:
  Database& db_;
};

}  // namespace orv::service
