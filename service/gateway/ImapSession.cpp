#include "service/gateway/ImapSession.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "platform/Clock.h"

namespace orv::service {
namespace {

constexpr std::size_t kMaxUntagged = 200000;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool HasWord(const std::string& upperText, const std::string& word) {
  std::istringstream words(upperText);
  std::string each;
  while (words >> each) {
    if (each == word) return true;
  }
  return false;
}

// The count of a literal that ends `line` ("{123}" or "{123+}"), or -1.
std::int64_t LiteralCount(const std::string& line) {
  if (line.empty() || line.back() != '}') return -1;
  const std::size_t open = line.rfind('{');
  if (open == std::string::npos) return -1;
  std::string digits = line.substr(open + 1, line.size() - open - 2);
  if (!digits.empty() && digits.back() == '+') digits.pop_back();
  if (digits.empty() || digits.size() > 12) return -1;
  std::int64_t count = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    count = count * 10 + (c - '0');
  }
  return count;
}

}  // namespace

bool ImapQuoted(const std::string& text, std::string& out) {
  out = "\"";
  for (char c : text) {
    if (c == '\r' || c == '\n' || c == '\0') return false;
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return true;
}

std::int64_t ImapCodeNumber(const std::string& text, const std::string& name) {
  const std::string upper = Upper(text);
  const std::size_t at = upper.find("[" + name + " ");
  if (at == std::string::npos) return -1;
  std::int64_t value = 0;
  std::size_t i = at + name.size() + 2;
  if (i >= upper.size() || !std::isdigit(static_cast<unsigned char>(upper[i]))) return -1;
  for (; i < upper.size() && std::isdigit(static_cast<unsigned char>(upper[i])); ++i) {
    if (value > (INT64_MAX - 9) / 10) return -1;
    value = value * 10 + (upper[i] - '0');
  }
  return value;
}

ImapSession::ImapSession(IGatewayLoop& loop, boost::asio::ssl::context& tls, ServiceLog& log,
                         MailboxAccount account, CollectedState state, SessionTimes times,
                         SessionHooks hooks)
    : loop_(loop),
      log_(log),
      account_(std::move(account)),
      state_(std::move(state)),
      times_(times),
      hooks_(std::move(hooks)),
      link_(std::make_shared<MailLink>(loop, tls, times.answerMs)) {}

void ImapSession::Start() {
  auto self = shared_from_this();
  link_->Connect(account_.receive, account_.receivePort, TlsModeOf(account_) == TlsMode::kImplicit,
                 [self](bool ok, std::string why) {
                   if (self->stopped_) return;
                   if (!ok) return self->Fail(SessionEnd::kUnreachable, why);
                   self->ReadAnswer([self](Answer greeting) {
                     if (Upper(greeting.text).rfind("* OK", 0) != 0) {
                       return self->Fail(SessionEnd::kUnreachable,
                                         "the server did not greet: " + Excerpt(greeting.text));
                     }
                     self->Greeted();
                   });
                 });
}

void ImapSession::Stop() {
  stopped_ = true;
  if (wait_.id != 0) loop_.Cancel(wait_);
  link_->Close();
}

void ImapSession::Fail(SessionEnd end, const std::string& why) {
  if (stopped_) return;
  Stop();
  hooks_.ended(end, why);
}

void ImapSession::Greeted() {
  auto self = shared_from_this();
  Capabilities([self] { self->Secure(); });
}

void ImapSession::Capabilities(Step next) {
  auto self = shared_from_this();
  Command("CAPABILITY",
          [self, next = std::move(next)](const std::string& status, std::vector<Answer> untagged) {
            if (status != "OK") return self->Fail(SessionEnd::kUnreachable, "CAPABILITY failed");
            for (const Answer& answer : untagged) {
              const std::string upper = Upper(answer.text);
              if (upper.rfind("* CAPABILITY ", 0) == 0) self->capabilities_ = upper;
            }
            next();
          });
}

void ImapSession::Secure() {
  const TlsMode mode = TlsModeOf(account_);
  const bool offered = HasWord(capabilities_, "STARTTLS");
  if (link_->Secure()) return Login();
  if (mode == TlsMode::kRequireStartTls && !offered) {
    return Fail(SessionEnd::kUnreachable, account_.receive + " offers no STARTTLS");
  }
  if (!offered) {
    if (!IsLoopbackHost(account_.receive)) {
      log_.Info("warning: the login to " + account_.receive + " for " + account_.address +
                " goes in plain text (no TLS offered)");
    }
    return Login();
  }
  auto self = shared_from_this();
  Command("STARTTLS", [self](const std::string& status, std::vector<Answer>) {
    if (status != "OK") return self->Fail(SessionEnd::kUnreachable, "STARTTLS refused");
    self->link_->StartTls([self](bool ok, std::string why) {
      if (self->stopped_) return;
      if (!ok) return self->Fail(SessionEnd::kUnreachable, why);
      // What the server offered before TLS no longer counts.
      self->Capabilities([self] { self->Login(); });
    });
  });
}

void ImapSession::Login() {
  std::string user;
  std::string password;
  if (!ImapQuoted(account_.login, user) || !ImapQuoted(account_.password, password)) {
    return Fail(SessionEnd::kRefused, "the login or password holds a line break");
  }
  auto self = shared_from_this();
  Command("LOGIN " + user + " " + password, [self](const std::string& status, std::vector<Answer>) {
    if (status == "NO") return self->Fail(SessionEnd::kRefused, "login refused");
    if (status != "OK") return self->Fail(SessionEnd::kUnreachable, "LOGIN failed");
    self->Capabilities([self] { self->Select(); });
  });
}

void ImapSession::Select() {
  auto self = shared_from_this();
  Command("SELECT INBOX", [self](const std::string& status, std::vector<Answer> untagged) {
    if (status != "OK") return self->Fail(SessionEnd::kUnreachable, "SELECT INBOX failed");
    std::int64_t validity = -1;
    for (const Answer& answer : untagged) {
      if (validity < 0) validity = ImapCodeNumber(answer.text, "UIDVALIDITY");
      if (self->uidNext_ <= 0) self->uidNext_ = ImapCodeNumber(answer.text, "UIDNEXT");
    }
    if (validity < 0) return self->Fail(SessionEnd::kUnreachable, "no UIDVALIDITY");
    const std::string text = std::to_string(validity);
    // The account works once its mailbox is open: mail from now on is
    // collected.
    if (self->state_.seen && self->state_.validity == text) {
      self->hooks_.loggedIn();
      return self->Search();
    }
    if (self->state_.seen) {
      self->log_.Info("collect " + self->account_.address +
                      ": the mailbox was recreated (UIDVALIDITY changed); mail from now on");
    }
    if (self->uidNext_ <= 0) return self->Fail(SessionEnd::kUnreachable, "no UIDNEXT");
    // A mailbox read for the first time: what it holds stays there.
    CollectedState first;
    first.seen = true;
    first.validity = text;
    first.lastUid = self->uidNext_ - 1;
    self->hooks_.remember(first, [self, first](bool kept) {
      if (self->stopped_) return;
      if (!kept) return self->Fail(SessionEnd::kUnreachable, "cannot keep the mailbox state");
      self->state_ = first;
      self->hooks_.loggedIn();
      self->Wait();
    });
  });
}

void ImapSession::Search() {
  auto self = shared_from_this();
  Command("UID SEARCH UID " + std::to_string(state_.lastUid + 1) + ":*",
          [self](const std::string& status, std::vector<Answer> untagged) {
            if (status != "OK") return self->Fail(SessionEnd::kUnreachable, "UID SEARCH failed");
            std::vector<std::int64_t> uids;
            for (const Answer& answer : untagged) {
              if (Upper(answer.text).rfind("* SEARCH", 0) != 0) continue;
              std::istringstream words(answer.text.substr(8));
              std::int64_t uid = 0;
              while (words >> uid) {
                if (uid > self->state_.lastUid) uids.push_back(uid);
              }
            }
            // "N:*" names the highest UID even when it is below N: the
            // comparison above leaves it out.
            std::sort(uids.begin(), uids.end());
            self->FetchNext(std::move(uids), 0);
          });
}

void ImapSession::FetchNext(std::vector<std::int64_t> uids, std::size_t at) {
  if (at == uids.size()) return Wait();
  const std::int64_t uid = uids[at];
  auto self = shared_from_this();
  Command(
      "UID FETCH " + std::to_string(uid) + " BODY.PEEK[]",
      [self, uids = std::move(uids), at, uid](const std::string& status,
                                              std::vector<Answer> untagged) mutable {
        if (status != "OK") return self->Fail(SessionEnd::kUnreachable, "UID FETCH failed");
        std::string bytes;
        for (Answer& answer : untagged) {
          if (!answer.literals.empty() && Upper(answer.text).find(" FETCH ") != std::string::npos) {
            bytes = std::move(answer.literals.front());
          }
        }
        CollectedState after = self->state_;
        after.lastUid = uid;
        auto next = [self, uids = std::move(uids), at, after](bool kept) mutable {
          if (self->stopped_) return;
          if (!kept) return self->Fail(SessionEnd::kUnreachable, "cannot keep a message");
          self->state_ = after;
          self->FetchNext(std::move(uids), at + 1);
        };
        // A message expunged meanwhile has nothing to take.
        if (bytes.empty()) return self->hooks_.remember(after, std::move(next));
        self->hooks_.message(std::move(bytes), after, std::move(next));
      });
}

void ImapSession::Wait() { HasWord(capabilities_, "IDLE") ? Idle() : Poll(); }

void ImapSession::Poll() {
  std::weak_ptr<ImapSession> weak = weak_from_this();
  wait_ = loop_.At(Clock().SteadyMs() + times_.pollMs, [weak] {
    const auto self = weak.lock();
    if (!self || self->stopped_) return;
    self->wait_ = GatewayTimer{};
    self->Command("NOOP", [self](const std::string& status, std::vector<Answer>) {
      if (status != "OK") return self->Fail(SessionEnd::kUnreachable, "NOOP failed");
      self->Search();
    });
  });
}

void ImapSession::Idle() {
  idleTag_ = "o" + std::to_string(++tags_);
  idleDone_ = false;
  auto self = shared_from_this();
  link_->Send(idleTag_ + " IDLE\r\n", [self](bool ok, std::string why) {
    if (self->stopped_) return;
    if (!ok) return self->Fail(SessionEnd::kUnreachable, why);
    // The renewal deadline ends the IDLE; the answer time covers it.
    self->link_->SetAnswerTime(self->times_.idleRenewMs + self->times_.answerMs);
    std::weak_ptr<ImapSession> weak = self;
    self->wait_ = self->loop_.At(Clock().SteadyMs() + self->times_.idleRenewMs, [weak] {
      const auto live = weak.lock();
      if (live && !live->stopped_) live->EndIdle();
    });
    self->IdleAnswer();
  });
}

// Reads while idling: new mail ("* N EXISTS") ends the IDLE, and its
// tagged answer leads to the search for what came.
void ImapSession::IdleAnswer() {
  auto self = shared_from_this();
  ReadAnswer([self](Answer answer) {
    const std::string upper = Upper(answer.text);
    if (answer.text.rfind(self->idleTag_ + " ", 0) == 0) {
      self->loop_.Cancel(self->wait_);
      self->wait_ = GatewayTimer{};
      self->link_->SetAnswerTime(self->times_.answerMs);
      if (upper.rfind(Upper(self->idleTag_) + " OK", 0) != 0) {
        return self->Fail(SessionEnd::kUnreachable, "IDLE failed");
      }
      return self->Search();
    }
    if (upper.rfind("* ", 0) == 0 && upper.find(" EXISTS") != std::string::npos) self->EndIdle();
    self->IdleAnswer();
  });
}

void ImapSession::EndIdle() {
  if (idleDone_) return;
  idleDone_ = true;
  auto self = shared_from_this();
  link_->Send("DONE\r\n", [self](bool ok, std::string why) {
    if (!self->stopped_ && !ok) self->Fail(SessionEnd::kUnreachable, why);
  });
}

void ImapSession::Command(const std::string& text, Tagged done) {
  const std::string tag = "o" + std::to_string(++tags_);
  auto self = shared_from_this();
  link_->Send(tag + " " + text + "\r\n",
              [self, tag, done = std::move(done)](bool ok, std::string why) {
                if (self->stopped_) return;
                if (!ok) return self->Fail(SessionEnd::kUnreachable, why);
                self->Collect(tag, {}, done);
              });
}

void ImapSession::Collect(std::string tag, std::vector<Answer> untagged, Tagged done) {
  auto self = shared_from_this();
  ReadAnswer([self, tag = std::move(tag), untagged = std::move(untagged),
              done = std::move(done)](Answer answer) mutable {
    if (answer.text.rfind(tag + " ", 0) == 0) {
      std::istringstream words(answer.text.substr(tag.size() + 1));
      std::string status;
      words >> status;
      return done(Upper(status), std::move(untagged));
    }
    if (untagged.size() >= kMaxUntagged) {
      return self->Fail(SessionEnd::kUnreachable, "too many answers");
    }
    untagged.push_back(std::move(answer));
    self->Collect(std::move(tag), std::move(untagged), std::move(done));
  });
}

void ImapSession::ReadAnswer(std::function<void(Answer)> done) {
  auto self = shared_from_this();
  link_->ReadLine([self, done = std::move(done)](bool ok, std::string line) mutable {
    if (self->stopped_) return;
    if (!ok) return self->Fail(SessionEnd::kUnreachable, line);
    self->ReadRest(Answer{std::move(line), {}}, std::move(done));
  });
}

// Takes the literals that end the answer's lines, each with the line that
// follows it.
void ImapSession::ReadRest(Answer answer, std::function<void(Answer)> done) {
  const std::int64_t count = LiteralCount(answer.text);
  if (count < 0) return done(std::move(answer));
  auto self = shared_from_this();
  link_->ReadCounted(
      static_cast<std::size_t>(count), [self, answer = std::move(answer), done = std::move(done)](
                                           bool ok, std::string bytes) mutable {
        if (self->stopped_) return;
        if (!ok) return self->Fail(SessionEnd::kUnreachable, bytes);
        answer.literals.push_back(std::move(bytes));
        self->link_->ReadLine([self, answer = std::move(answer), done = std::move(done)](
                                  bool read, std::string line) mutable {
          if (self->stopped_) return;
          if (!read) return self->Fail(SessionEnd::kUnreachable, line);
          answer.text += " " + line;
          self->ReadRest(std::move(answer), std::move(done));
        });
      });
}

}  // namespace orv::service
