#include "service/gateway/Gateway.h"

#include <boost/asio/post.hpp>

#include "platform/Clock.h"
#include "service/gateway/TlsContext.h"

namespace orv::service {
namespace {

// Whether a collector of `old` still fits the account as it is now.
bool SameMailbox(const MailboxAccount& old, const MailboxAccount& now) {
  return old.address == now.address && old.login == now.login && old.password == now.password &&
         old.receive == now.receive && old.receivePort == now.receivePort &&
         old.receiveSsl == now.receiveSsl && old.protocol == now.protocol;
}

}  // namespace

Gateway::Gateway(IGatewayLoop& loop, Store& store, ServiceLog& log, const ServiceOptions& options)
    : loop_(loop), store_(store), log_(log), options_(options) {}

Gateway::~Gateway() = default;

Result Gateway::Start(std::string& error) {
  Result result = GatewayStore::Open(options_.dataDir, gatewayStore_, error);
  if (result != S_OK) return result;
  result = MakeTlsContext(options_.caFile, tls_, error);
  if (result != S_OK) return result;
  SessionTimes times;
  times.pollMs = options_.pollMs;
  parts_.reset(new CollectorParts{loop_, *tls_, log_, store_, *gatewayStore_, times});
  Rescan();
  ScheduleRescan();
  return S_OK;
}

// Changes are announced, and each announcement reads the accounts again;
// reading them at an interval as well covers one whose wake-up came before
// the change could be read.
void Gateway::ScheduleRescan() {
  loop_.At(Clock().SteadyMs() + options_.accountScanMs, [this] {
    if (stopped_) return;
    Rescan();
    ScheduleRescan();
  });
}

void Gateway::Rescan() {
  boost::asio::post(loop_.io(), [this] {
    if (stopped_) return;
    if (scanning_) {
      again_ = true;
      return;
    }
    Scan();
  });
}

void Gateway::Scan() {
  scanning_ = true;
  auto found = std::make_shared<Found>();
  auto read = std::make_shared<Result>(S_OK);
  loop_.Offload(
      [this, found, read] {
        std::vector<UserRecord> users;
        *read = store_.users().List(users);
        for (const UserRecord& user : users) {
          std::vector<MailboxAccount> accounts;
          if (*read == S_OK) *read = store_.accounts().List(user.name, accounts);
          for (MailboxAccount& account : accounts) found->emplace_back(user.name, account);
        }
      },
      [this, found, read] {
        scanning_ = false;
        if (stopped_) return;
        if (*read != S_OK) {
          log_.Info("collect: cannot read the accounts (database busy?)");
        } else {
          Reconcile(*found);
        }
        if (again_) {
          again_ = false;
          Scan();
        }
      });
}

void Gateway::Reconcile(const Found& found) {
  std::map<Key, const MailboxAccount*> now;
  for (const auto& [user, account] : found) now[{user, account.id}] = &account;
  for (auto it = collectors_.begin(); it != collectors_.end();) {
    const auto match = now.find(it->first);
    if (match == now.end() || !SameMailbox(it->second->account(), *match->second)) {
      it->second->Stop();
      it = collectors_.erase(it);
    } else {
      ++it;
    }
  }
  const std::size_t before = collectors_.size();
  for (const auto& [key, account] : now) {
    if (collectors_.count(key) != 0) continue;
    auto collector = std::make_shared<Collector>(*parts_, key.first, *account);
    collectors_[key] = collector;
    collector->Start();
  }
  if (collectors_.size() != before) {
    log_.Info("collect: " + std::to_string(collectors_.size()) + " mailbox accounts");
  }
}

void Gateway::StopOnLoop() {
  stopped_ = true;
  for (auto& [key, collector] : collectors_) collector->Stop();
  collectors_.clear();
}

}  // namespace orv::service
