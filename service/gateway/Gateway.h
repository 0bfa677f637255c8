// The service's collection of its users' mailboxes: one collector per
// mailbox account, all on the service's event loop (no thread of their
// own). Rescan() reads the accounts again, after any change was announced:
// a new account gets a collector, a removed one loses it, a changed one
// (servers, login, password) starts afresh.
#pragma once

#include <boost/asio/ssl/context.hpp>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ResultCodes.h"
#include "service/base/ServiceLog.h"
#include "service/base/ServiceOptions.h"
#include "service/gateway/Collector.h"
#include "service/gateway/GatewayLoop.h"
#include "service/gateway/GatewayStore.h"
#include "service/store/Store.h"

namespace orv::service {

class Gateway {
 public:
  Gateway(IGatewayLoop& loop, Store& store, ServiceLog& log, const ServiceOptions& options);
  ~Gateway();
  Gateway(const Gateway&) = delete;
  Gateway& operator=(const Gateway&) = delete;

  // Opens the gateway's tables and the TLS settings (the CA file), and
  // starts the first scan. E_FAIL with `error` set.
  Result Start(std::string& error);
  // Reads the accounts again on the loop. Any thread.
  void Rescan();
  // Stops every collector; on the loop thread, before the loop ends.
  void StopOnLoop();
  // The collectors running; loop thread only.
  std::size_t Collectors() const { return collectors_.size(); }

 private:
  using Key = std::pair<std::string, std::int64_t>;
  using Found = std::vector<std::pair<std::string, MailboxAccount>>;

  void ScheduleRescan();
  void Scan();
  void Reconcile(const Found& found);

  IGatewayLoop& loop_;
  Store& store_;
  ServiceLog& log_;
  const ServiceOptions& options_;
  std::unique_ptr<GatewayStore> gatewayStore_;
  std::unique_ptr<boost::asio::ssl::context> tls_;
  std::unique_ptr<CollectorParts> parts_;
  std::map<Key, std::shared_ptr<Collector>> collectors_;
  bool scanning_ = false;  // loop thread
  bool again_ = false;     // loop thread: a rescan came while scanning
  bool stopped_ = false;   // loop thread
};

}  // namespace orv::service
