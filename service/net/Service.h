// The whole stand-in service: the store, the event loop with its workers,
// the service port (HTTP + SM container), the push-tunnel port, the proxy
// port, the wake-up socket and the notice pump. Start() binds all three
// ports or none; Stop() (also run by the destructor) closes every
// connection and ends every thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/ResultCodes.h"
#include "service/base/Endpoint.h"
#include "service/base/ServiceLog.h"
#include "service/base/ServiceOptions.h"
#include "service/families/ServiceContext.h"
#include "service/gateway/Gateway.h"
#include "service/mail/OutgoingQueue.h"
#include "service/net/EventLoop.h"
#include "service/net/GatewayLoopAdapter.h"
#include "service/net/Listener.h"
#include "service/net/MxmlEndpoint.h"
#include "service/net/NoticePump.h"
#include "service/net/ProxyConnection.h"
#include "service/net/TunnelServer.h"
#include "service/net/WakeSocket.h"
#include "service/store/Store.h"

namespace orv::service {

struct BoundEndpoints {
  Endpoint http;
  Endpoint tunnel;
  Endpoint proxy;

  // "http=127.0.0.1:41234 tunnel=127.0.0.1:41235 proxy=127.0.0.1:41236"
  std::string Text() const;
};

class Service {
 public:
  explicit Service(ServiceOptions options);
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Opens the data directory and starts serving; once per object. E_FAIL
  // with `error` set when the store cannot be opened or a port cannot be
  // bound.
  Result Start(std::string& error);
  void Stop();

  const BoundEndpoints& Bound() const { return bound_; }
  Store& store() { return *store_; }
  TunnelServer& tunnel() { return *tunnel_; }
  // The mailbox collection; null without `collect`.
  Gateway* gateway() { return gateway_.get(); }
  MemoryBudget& budget() { return loop_->budget(); }
  // The connections per port in force (--max-connections), and how many
  // the three ports may hold together (what the descriptor limit holds).
  std::size_t MaxConnections() const { return maxConnections_; }
  std::size_t PoolCapacity() const { return pool_ ? pool_->Capacity() : 0; }
  // DATA/service.log.
  std::string LogPath() const;
  // Logs that a stop is giving up on the work still running.
  void NoteAbandoned();

 private:
  Result StartAll(std::string& error);
  Result StartPorts(std::string& error);
  void FitConnections();
  void CloseOnLoop();
  void Woken();

  const ServiceOptions options_;
  ServiceLog log_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<ServiceContext> context_;
  std::unique_ptr<MxmlEndpoint> endpoint_;
  // The loop outlives everything below, whose sockets belong to it.
  std::unique_ptr<EventLoop> loop_;
  std::unique_ptr<TunnelServer> tunnel_;
  std::unique_ptr<ProxyTargets> proxyTargets_;
  std::unique_ptr<Listener> http_;
  std::unique_ptr<Listener> tunnelPort_;
  std::unique_ptr<Listener> proxy_;
  std::unique_ptr<WakeSocket> wake_;
  std::unique_ptr<NoticePump> pump_;
  std::unique_ptr<OutgoingQueue> outgoing_;  // with --sendmail only
  std::unique_ptr<GatewayLoopAdapter> gatewayLoop_;
  std::unique_ptr<Gateway> gateway_;  // with --collect
  std::vector<std::shared_ptr<PortGate>> gates_;
  std::shared_ptr<ConnectionPool> pool_;
  std::size_t maxConnections_ = 0;
  static constexpr std::size_t kPorts = 3;
  BoundEndpoints bound_;
  bool started_ = false;
  bool running_ = false;
};

}  // namespace orv::service
