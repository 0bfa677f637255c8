#include "service/gateway/Pop3Session.h"

#include <sstream>

namespace orv::service {
namespace {

bool Positive(const std::string& line) { return line.rfind("+OK", 0) == 0; }

bool Offers(const std::vector<std::string>& capabilities, const std::string& name) {
  for (const std::string& line : capabilities) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == name) return true;
  }
  return false;
}

}  // namespace

Pop3Session::Pop3Session(IGatewayLoop& loop, boost::asio::ssl::context& tls, ServiceLog& log,
                         MailboxAccount account, CollectedState state, SessionTimes times,
                         SessionHooks hooks)
    : log_(log),
      account_(std::move(account)),
      state_(std::move(state)),
      hooks_(std::move(hooks)),
      link_(std::make_shared<MailLink>(loop, tls, times.answerMs)) {}

void Pop3Session::Start() {
  auto self = shared_from_this();
  link_->Connect(account_.receive, account_.receivePort, TlsModeOf(account_) == TlsMode::kImplicit,
                 [self](bool ok, std::string why) {
                   if (self->stopped_) return;
                   if (!ok) return self->Fail(SessionEnd::kUnreachable, why);
                   self->link_->ReadLine([self](bool read, std::string greeting) {
                     if (self->stopped_) return;
                     if (!read || !Positive(greeting)) {
                       return self->Fail(SessionEnd::kUnreachable, "the server did not greet");
                     }
                     self->Capabilities();
                   });
                 });
}

void Pop3Session::Stop() {
  stopped_ = true;
  link_->Close();
}

void Pop3Session::Fail(SessionEnd end, const std::string& why) {
  if (stopped_) return;
  Stop();
  hooks_.ended(end, why);
}

void Pop3Session::Capabilities() {
  if (link_->Secure()) return Login();
  auto self = shared_from_this();
  // A server without CAPA answers -ERR: it offers no STLS.
  Simple("CAPA", [self](bool ok, std::string) {
    if (!ok) return self->Secure(false);
    self->ReadLines({}, 0, [self](bool read, std::vector<std::string> lines) {
      if (!read) return self->Fail(SessionEnd::kUnreachable, "CAPA failed");
      self->Secure(Offers(lines, "STLS"));
    });
  });
}

void Pop3Session::Secure(bool offered) {
  if (TlsModeOf(account_) == TlsMode::kRequireStartTls && !offered) {
    return Fail(SessionEnd::kUnreachable, account_.receive + " offers no STLS");
  }
  if (!offered) {
    if (!IsLoopbackHost(account_.receive)) {
      log_.Info("warning: the login to " + account_.receive + " for " + account_.address +
                " goes in plain text (no TLS offered)");
    }
    return Login();
  }
  auto self = shared_from_this();
  Simple("STLS", [self](bool ok, std::string) {
    if (!ok) return self->Fail(SessionEnd::kUnreachable, "STLS refused");
    self->link_->StartTls([self](bool secured, std::string why) {
      if (self->stopped_) return;
      if (!secured) return self->Fail(SessionEnd::kUnreachable, why);
      self->Login();
    });
  });
}

void Pop3Session::Login() {
  if (account_.login.find_first_of("\r\n") != std::string::npos ||
      account_.password.find_first_of("\r\n") != std::string::npos) {
    return Fail(SessionEnd::kRefused, "the login or password holds a line break");
  }
  auto self = shared_from_this();
  Simple("USER " + account_.login, [self](bool ok, std::string) {
    if (!ok) return self->Fail(SessionEnd::kRefused, "login refused");
    self->Simple("PASS " + self->account_.password, [self](bool accepted, std::string) {
      if (!accepted) return self->Fail(SessionEnd::kRefused, "login refused");
      self->hooks_.loggedIn();
      self->List();
    });
  });
}

void Pop3Session::List() {
  auto self = shared_from_this();
  Simple("UIDL", [self](bool ok, std::string) {
    if (!ok) return self->Fail(SessionEnd::kUnreachable, "UIDL refused");
    self->ReadLines({}, 0, [self](bool read, std::vector<std::string> lines) {
      if (!read) return self->Fail(SessionEnd::kUnreachable, "UIDL failed");
      std::vector<std::pair<std::string, std::string>> fresh;  // number, UIDL
      std::set<std::string> onServer;
      for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string number;
        std::string uidl;
        if (!(words >> number >> uidl)) continue;
        onServer.insert(uidl);
        if (self->state_.seen && self->state_.uidls.count(uidl) == 0) {
          fresh.emplace_back(number, uidl);
        }
      }
      // A mailbox read for the first time: what it holds stays there.
      if (!self->state_.seen) return self->Finish(std::move(onServer));
      self->Retrieve(std::move(fresh), 0, std::move(onServer));
    });
  });
}

void Pop3Session::Retrieve(std::vector<std::pair<std::string, std::string>> fresh, std::size_t at,
                           std::set<std::string> onServer) {
  if (at == fresh.size()) return Finish(std::move(onServer));
  auto self = shared_from_this();
  const std::string command = "RETR " + fresh[at].first;
  Simple(command, [self, fresh = std::move(fresh), at, onServer = std::move(onServer)](
                      bool ok, std::string) mutable {
    if (!ok) {
      // Deleted by another client meanwhile: nothing to take.
      return self->Retrieve(std::move(fresh), at + 1, std::move(onServer));
    }
    self->ReadLines({}, 0,
                    [self, fresh = std::move(fresh), at, onServer = std::move(onServer)](
                        bool read, std::vector<std::string> lines) mutable {
                      if (!read) return self->Fail(SessionEnd::kUnreachable, "RETR failed");
                      std::string bytes;
                      for (const std::string& line : lines) bytes += line + "\r\n";
                      CollectedState after = self->state_;
                      after.uidls.insert(fresh[at].second);
                      self->hooks_.message(
                          std::move(bytes), after,
                          [self, fresh = std::move(fresh), at, onServer = std::move(onServer),
                           after](bool kept) mutable {
                            if (self->stopped_) return;
                            if (!kept) {
                              return self->Fail(SessionEnd::kUnreachable, "cannot keep a message");
                            }
                            self->state_ = after;
                            self->Retrieve(std::move(fresh), at + 1, std::move(onServer));
                          });
                    });
  });
}

// Remembers the UIDLs the server still holds (a message deleted there is
// forgotten, so the list does not grow forever) and ends the round.
void Pop3Session::Finish(std::set<std::string> onServer) {
  CollectedState after;
  after.seen = true;
  for (const std::string& uidl : onServer) {
    if (!state_.seen || state_.uidls.count(uidl) != 0) after.uidls.insert(uidl);
  }
  auto self = shared_from_this();
  hooks_.remember(after, [self, after](bool kept) {
    if (self->stopped_) return;
    if (!kept) return self->Fail(SessionEnd::kUnreachable, "cannot keep the mailbox state");
    self->state_ = after;
    self->Simple("QUIT", [self](bool, std::string) {
      if (self->stopped_) return;
      self->Stop();
      self->hooks_.ended(SessionEnd::kDone, std::string());
    });
  });
}

void Pop3Session::Simple(const std::string& command, Reply done) {
  auto self = shared_from_this();
  link_->Send(command + "\r\n", [self, done = std::move(done)](bool ok, std::string why) mutable {
    if (self->stopped_) return;
    if (!ok) return self->Fail(SessionEnd::kUnreachable, why);
    self->link_->ReadLine([self, done = std::move(done)](bool read, std::string line) {
      if (self->stopped_) return;
      if (!read) return self->Fail(SessionEnd::kUnreachable, line);
      done(Positive(line), line);
    });
  });
}

void Pop3Session::ReadLines(std::vector<std::string> lines, std::size_t bytes, Lines done) {
  auto self = shared_from_this();
  link_->ReadLine([self, lines = std::move(lines), bytes, done = std::move(done)](
                      bool ok, std::string line) mutable {
    if (self->stopped_) return;
    if (!ok) return self->Fail(SessionEnd::kUnreachable, line);
    if (line == ".") return done(true, std::move(lines));
    if (line.rfind("..", 0) == 0) line.erase(0, 1);
    bytes += line.size() + 2;
    if (bytes > MailLink::kMaxCounted) return self->Fail(SessionEnd::kUnreachable, "too large");
    lines.push_back(std::move(line));
    self->ReadLines(std::move(lines), bytes, std::move(done));
  });
}

}  // namespace orv::service
