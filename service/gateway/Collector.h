// The collector of one mailbox account: runs the account's IMAP or POP3
// session, makes each new message the user's mail, keeps what was taken,
// sets the account's status from what the server did, and connects again
// after the retry delay (POP3: after the poll interval). Lives on the loop
// thread; its database work runs on the workers.
#pragma once

#include <boost/asio/ssl/context.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "service/base/ServiceLog.h"
#include "service/gateway/GatewayLoop.h"
#include "service/gateway/GatewayStore.h"
#include "service/gateway/MailboxSession.h"
#include "service/gateway/RetryDelay.h"
#include "service/store/Store.h"

namespace orv::service {

// What all collectors share; everything outlives them.
struct CollectorParts {
  IGatewayLoop& loop;
  boost::asio::ssl::context& tls;
  ServiceLog& log;
  Store& store;
  GatewayStore& gateway;
  SessionTimes times;
};

class Collector : public std::enable_shared_from_this<Collector> {
 public:
  Collector(CollectorParts& parts, std::string user, MailboxAccount account);
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;

  // Loads what was taken before, marks a new account as being checked and
  // connects.
  void Start();
  // Closes the session and drops the retry; nothing runs afterwards.
  void Stop();
  const MailboxAccount& account() const { return account_; }

 private:
  void Connect();
  void Ended(SessionEnd end, const std::string& why);
  void Report(int status);
  void Keep(std::string bytes, CollectedState after, std::function<void(bool)> done);
  void Remember(CollectedState after, std::function<void(bool)> done);
  void After(std::int64_t ms);
  std::string Name() const;

  CollectorParts& parts_;
  const std::string user_;
  const MailboxAccount account_;
  CollectedState state_;
  RetryDelay retry_;
  std::shared_ptr<IMailboxSession> session_;
  GatewayTimer next_;
  int reported_ = -1;
  bool open_ = false;  // the mailbox is open (logged once per opening)
  bool stopped_ = false;
};

}  // namespace orv::service
