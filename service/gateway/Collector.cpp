#include "service/gateway/Collector.h"

#include "platform/Clock.h"
#include "service/gateway/AccountStatus.h"
#include "service/gateway/ImapSession.h"
#include "service/gateway/MailIntake.h"
#include "service/gateway/Pop3Session.h"

namespace orv::service {

Collector::Collector(CollectorParts& parts, std::string user, MailboxAccount account)
    : parts_(parts), user_(std::move(user)), account_(std::move(account)) {}

std::string Collector::Name() const {
  return "collect " + user_ + " account " + std::to_string(account_.id) + " (" + account_.address +
         ")";
}

void Collector::Start() {
  auto self = shared_from_this();
  auto loaded = std::make_shared<Result>(S_OK);
  parts_.loop.Offload(
      [self, loaded] {
        *loaded =
            self->parts_.gateway.collected().Load(self->user_, self->account_.id, self->state_);
      },
      [self, loaded] {
        if (self->stopped_) return;
        if (*loaded != S_OK) {
          self->parts_.log.Info(self->Name() + ": cannot read what was collected (database busy?)");
          return self->After(RetryDelay::kFirstMs);
        }
        // An account that works keeps its status while it is checked again.
        if (self->account_.status != kAccountWorking) self->Report(kAccountChecking);
        self->Connect();
      });
}

void Collector::Stop() {
  stopped_ = true;
  if (next_.id != 0) parts_.loop.Cancel(next_);
  next_ = GatewayTimer{};
  if (session_) session_->Stop();
  session_.reset();
}

void Collector::Connect() {
  std::weak_ptr<Collector> weak = weak_from_this();
  SessionHooks hooks;
  hooks.loggedIn = [weak] {
    if (auto self = weak.lock(); self && !self->stopped_) {
      if (!self->open_) self->parts_.log.Info(self->Name() + ": mailbox open");
      self->open_ = true;
      self->retry_.Reset();
      self->Report(kAccountWorking);
    }
  };
  hooks.message = [weak](std::string bytes, CollectedState after, std::function<void(bool)> done) {
    if (auto self = weak.lock(); self && !self->stopped_) {
      self->Keep(std::move(bytes), std::move(after), std::move(done));
    }
  };
  hooks.remember = [weak](CollectedState after, std::function<void(bool)> done) {
    if (auto self = weak.lock(); self && !self->stopped_) {
      self->Remember(std::move(after), std::move(done));
    }
  };
  hooks.ended = [weak](SessionEnd end, std::string why) {
    if (auto self = weak.lock(); self && !self->stopped_) self->Ended(end, why);
  };
  if (account_.protocol == kImap) {
    session_ = std::make_shared<ImapSession>(parts_.loop, parts_.tls, parts_.log, account_, state_,
                                             parts_.times, std::move(hooks));
  } else {
    session_ = std::make_shared<Pop3Session>(parts_.loop, parts_.tls, parts_.log, account_, state_,
                                             parts_.times, std::move(hooks));
  }
  session_->Start();
}

void Collector::Ended(SessionEnd end, const std::string& why) {
  session_.reset();
  if (end == SessionEnd::kDone) return After(parts_.times.pollMs);
  open_ = false;
  const bool refused = end == SessionEnd::kRefused;
  const std::int64_t delay = retry_.Next(refused);
  parts_.log.Info(Name() + ": " + why + "; next try in " + std::to_string(delay / 1000) + " s");
  Report(refused ? kAccountLoginRefused : kAccountUnreachable);
  After(delay);
}

void Collector::After(std::int64_t ms) {
  std::weak_ptr<Collector> weak = weak_from_this();
  next_ = parts_.loop.At(Clock().SteadyMs() + ms, [weak] {
    if (auto self = weak.lock(); self && !self->stopped_) {
      self->next_ = GatewayTimer{};
      self->Connect();
    }
  });
}

// The status goes to the database on a worker; one the account holds
// already is not set again.
void Collector::Report(int status) {
  if (status == reported_) return;
  reported_ = status;
  auto self = shared_from_this();
  parts_.loop.Offload(
      [self, status] {
        bool changed = false;
        const Result set =
            SetCheckedStatus(self->parts_.store, self->user_, self->account_.id, status, changed);
        if (set != S_OK && set != kErrorNoSuchEntry) {
          self->parts_.log.Info(self->Name() + ": cannot set status " + std::to_string(status));
        } else if (changed) {
          self->parts_.log.Info(self->Name() + ": status " + std::to_string(status));
        }
      },
      [] {});
}

void Collector::Keep(std::string bytes, CollectedState after, std::function<void(bool)> done) {
  auto self = shared_from_this();
  auto kept = std::make_shared<bool>(false);
  parts_.loop.Offload(
      [self, bytes = std::move(bytes), after, kept] {
        TakenMail taken;
        const Result result =
            TakeMail(self->parts_.store, self->parts_.gateway.held(), self->user_, bytes, false,
                     "collected from " + self->account_.address, DeliveryRepeat{}, taken);
        // A message that is no mail at all is passed over, not retried forever.
        if (result == kErrorNotMail) {
          self->parts_.log.Info(self->Name() + ": a message that is not mail was passed over");
        } else if (result != S_OK) {
          return;
        } else {
          self->parts_.log.Info(self->Name() + (taken.held
                                                    ? ": mail held back by the filters"
                                                    : ": mail " + std::to_string(taken.identity)));
        }
        *kept =
            self->parts_.gateway.collected().Save(self->user_, self->account_.id, after) == S_OK;
      },
      [self, kept, after, done = std::move(done)] {
        if (self->stopped_) return;
        if (*kept) self->state_ = after;
        done(*kept);
      });
}

void Collector::Remember(CollectedState after, std::function<void(bool)> done) {
  auto self = shared_from_this();
  auto kept = std::make_shared<bool>(false);
  parts_.loop.Offload(
      [self, after, kept] {
        *kept =
            self->parts_.gateway.collected().Save(self->user_, self->account_.id, after) == S_OK;
      },
      [self, kept, after, done = std::move(done)] {
        if (self->stopped_) return;
        if (*kept) self->state_ = after;
        done(*kept);
      });
}

}  // namespace orv::service
