// The whole stand-in service: the store, the service port (HTTP + SM
// container), the push-tunnel port, the proxy port and the notice pump.
// Start() binds all three ports or none; Stop() (also run by the
// destructor) ends every thread and joins it.
#pragma once

#include <memory>
#include <string>

#include "platform/ResultCodes.h"
#include "service/Endpoint.h"
#include "service/MxmlEndpoint.h"
#include "service/NoticePump.h"
#include "service/ProxyConnection.h"
#include "service/ServiceContext.h"
#include "service/ServiceLog.h"
#include "service/ServiceOptions.h"
#include "service/StopSignal.h"
#include "service/Store.h"
#include "service/TcpServer.h"
#include "service/TunnelServer.h"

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
  // DATA/service.log.
  std::string LogPath() const;

 private:
  Result StartAll(std::string& error);
  Result StartServers(std::string& error);

  const ServiceOptions options_;
  ServiceLog log_;
  StopSignal stop_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<ServiceContext> context_;
  std::unique_ptr<MxmlEndpoint> endpoint_;
  std::unique_ptr<TunnelServer> tunnel_;
  std::unique_ptr<TcpServer> http_;
  std::unique_ptr<TcpServer> proxy_;
  std::unique_ptr<NoticePump> pump_;
  ProxyTargets proxyTargets_;
  BoundEndpoints bound_;
  bool running_ = false;
};

}  // namespace orv::service
