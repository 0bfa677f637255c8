// One IMAP4rev1 session of a collector: login (after STARTTLS when asked
// or offered), SELECT INBOX, every message whose UID is above the last one
// taken fetched with BODY.PEEK[] (the provider's \Seen flags stay as they
// are), then IDLE, re-issued every `idleRenewMs` (RFC 2177 asks for less
// than 30 minutes); a server without IDLE is asked with NOOP every
// `pollMs`. Runs on the loop thread until an error or Stop().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "service/base/ServiceLog.h"
#include "service/gateway/MailLink.h"
#include "service/gateway/MailboxSession.h"

namespace orv::service {

class ImapSession : public IMailboxSession, public std::enable_shared_from_this<ImapSession> {
 public:
  ImapSession(IGatewayLoop& loop, boost::asio::ssl::context& tls, ServiceLog& log,
              MailboxAccount account, CollectedState state, SessionTimes times, SessionHooks hooks);

  void Start() override;
  void Stop() override;

 private:
  // An untagged or tagged answer with its literals taken out.
  struct Answer {
    std::string text;
    std::vector<std::string> literals;
  };
  using Tagged = std::function<void(const std::string& status, std::vector<Answer> untagged)>;
  using Step = std::function<void()>;

  void Greeted();
  void Capabilities(Step next);
  void Secure();
  void Login();
  void Select();
  void Search();
  void FetchNext(std::vector<std::int64_t> uids, std::size_t at);
  void Wait();
  void Idle();
  void IdleAnswer();
  void EndIdle();
  void Poll();

  void Command(const std::string& text, Tagged done);
  void Collect(std::string tag, std::vector<Answer> untagged, Tagged done);
  void ReadAnswer(std::function<void(Answer)> done);
  void ReadRest(Answer answer, std::function<void(Answer)> done);
  void Fail(SessionEnd end, const std::string& why);

  IGatewayLoop& loop_;
  ServiceLog& log_;
  const MailboxAccount account_;
  CollectedState state_;
  const SessionTimes times_;
  SessionHooks hooks_;
  std::shared_ptr<MailLink> link_;
  std::string capabilities_;
  std::int64_t uidNext_ = 0;
  std::uint64_t tags_ = 0;
  std::string idleTag_;
  bool idleDone_ = false;
  bool stopped_ = false;
  GatewayTimer wait_;
};

// An IMAP quoted string; false when the text cannot be one (CR, LF, NUL).
[[nodiscard]] bool ImapQuoted(const std::string& text, std::string& out);
// The number after "[NAME " in a response code, or -1.
std::int64_t ImapCodeNumber(const std::string& text, const std::string& name);

}  // namespace orv::service
