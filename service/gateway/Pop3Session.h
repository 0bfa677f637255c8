// One POP3 round of a collector (RFC 1939, RFC 2449, RFC 2595): login with
// USER and PASS (after STLS when asked or offered), UIDL, RETR of every
// message whose UIDL was not taken before, QUIT. Nothing is deleted on the
// server. The collector starts the next round after its interval.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "service/base/ServiceLog.h"
#include "service/gateway/MailLink.h"
#include "service/gateway/MailboxSession.h"

namespace orv::service {

class Pop3Session : public IMailboxSession, public std::enable_shared_from_this<Pop3Session> {
 public:
  Pop3Session(IGatewayLoop& loop, boost::asio::ssl::context& tls, ServiceLog& log,
              MailboxAccount account, CollectedState state, SessionTimes times, SessionHooks hooks);

  void Start() override;
  void Stop() override;

 private:
  using Lines = std::function<void(bool ok, std::vector<std::string> lines)>;
  using Reply = std::function<void(bool ok, std::string line)>;

  void Capabilities();
  void Secure(bool offered);
  void Login();
  void List();
  void Retrieve(std::vector<std::pair<std::string, std::string>> fresh, std::size_t at,
                std::set<std::string> onServer);
  void Finish(std::set<std::string> onServer);

  // Sends `command` and reads its one-line answer; ok when it is "+OK".
  void Simple(const std::string& command, Reply done);
  // Reads a multi-line answer after "+OK", dot-stuffing removed.
  void ReadLines(std::vector<std::string> lines, std::size_t bytes, Lines done);
  void Fail(SessionEnd end, const std::string& why);

  ServiceLog& log_;
  const MailboxAccount account_;
  CollectedState state_;
  SessionHooks hooks_;
  std::shared_ptr<MailLink> link_;
  bool stopped_ = false;
};

}  // namespace orv::service
