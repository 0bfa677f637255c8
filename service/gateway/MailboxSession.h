// What a collector and the protocol session of its account (IMAP or POP3)
// tell each other: the account's servers and login, what was collected
// before, and the session's findings: login accepted, a new message, the
// state to remember, and how the session ended.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "service/store/MailboxAccount.h"

namespace orv::service {

// Which messages of the mailbox are the user's mail already. IMAP: the
// mailbox's UIDVALIDITY and the highest UID taken; POP3: the UIDL of every
// message taken that the server still holds. Empty `validity` for IMAP and
// `seen` false for POP3: the mailbox was never read, and what it holds then
// stays where it is (only mail that arrives afterwards is collected).
struct CollectedState {
  bool seen = false;
  std::string validity;
  std::int64_t lastUid = 0;
  std::set<std::string> uidls;
};

struct SessionTimes {
  std::int64_t answerMs = 60000;          // longest wait for an answer
  std::int64_t pollMs = 300000;           // POP3 rounds; NOOP without IDLE
  std::int64_t idleRenewMs = 29 * 60000;  // IDLE is ended and issued again after this
};

enum class SessionEnd {
  kDone,         // a POP3 round is complete; the next one comes after the interval
  kUnreachable,  // no connection, no TLS, or the server broke the protocol
  kRefused,      // the server refused the login
};

struct SessionHooks {
  // The server took the login and the mailbox can be read.
  std::function<void()> loggedIn;
  // A message not collected before, and the state that holds it as taken.
  // `stored(true)` once both are kept; `stored(false)` ends the session.
  std::function<void(std::string bytes, CollectedState after, std::function<void(bool)> stored)>
      message;
  // A new state without a message (a first reading, a POP3 round's UIDLs).
  std::function<void(CollectedState after, std::function<void(bool)> kept)> remember;
  std::function<void(SessionEnd end, std::string why)> ended;
};

class IMailboxSession {
 public:
  virtual ~IMailboxSession() = default;
  // Connects and collects; ends once with `hooks.ended`, unless stopped.
  virtual void Start() = 0;
  // Closes the connection; no hook is called afterwards.
  virtual void Stop() = 0;
};

// How a session secures its connection: the account's SSL flag on the
// protocol's plain port asks for STARTTLS, on any other port for TLS from
// the start; with the flag off STARTTLS is used when the server offers it.
enum class TlsMode { kImplicit, kRequireStartTls, kOptionalStartTls };
TlsMode TlsModeOf(const MailboxAccount& account);

}  // namespace orv::service
