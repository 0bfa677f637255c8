#include "service/Service.h"

#include <new>

#include "service/HttpConnection.h"
#include "service/HttpReply.h"

namespace orv::service {

std::string BoundEndpoints::Text() const {
  return "http=" + http.Text() + " tunnel=" + tunnel.Text() + " proxy=" + proxy.Text();
}

Service::Service(ServiceOptions options) : options_(std::move(options)) {}

Service::~Service() { Stop(); }

std::string Service::LogPath() const { return WithSlash(options_.dataDir) + "service.log"; }

Result Service::Start(std::string& error) {
  try {
    return StartAll(error);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    Stop();
    return E_OUTOFMEMORY;
  }
}

Result Service::StartAll(std::string& error) {
  if (running_ || stop_.Raised()) {
    error = "the service has been started before";
    return E_FAIL;
  }
  if (!stop_.Valid()) {
    error = "cannot create the stop descriptor";
    return E_FAIL;
  }
  const Result opened = Store::Open(options_.dataDir, options_.sessionIdleMs, store_, error);
  if (opened != S_OK) return opened;
  if (!log_.Open(LogPath(), options_.logToStderr)) {
    error = "cannot open " + LogPath();
    return E_FAIL;
  }
  context_.reset(new ServiceContext{*store_, log_, options_});
  running_ = true;
  const Result started = StartServers(error);
  if (started != S_OK) {
    Stop();
    return started;
  }
  log_.Info("listening " + bound_.Text());
  return S_OK;
}

Result Service::StartServers(std::string& error) {
  endpoint_ = std::make_unique<MxmlEndpoint>(*context_);
  tunnel_ = std::make_unique<TunnelServer>(*context_, stop_);
  Result result = tunnel_->Start(options_.tunnel, bound_.tunnel, error);
  if (result != S_OK) return result;
  http_ = std::make_unique<TcpServer>(log_, "http", options_.maxConnections, HttpError(503), stop_);
  result = http_->Start(
      options_.listen,
      [this](UniqueFd connection, const std::string& peer) {
        ServeHttpConnection(std::move(connection), peer, *endpoint_, options_.http, log_, stop_);
      },
      bound_.http, error);
  if (result != S_OK) return result;
  proxyTargets_ = ProxyTargets{bound_.http, bound_.tunnel};
  proxy_ =
      std::make_unique<TcpServer>(log_, "proxy", options_.maxConnections, HttpError(503), stop_);
  result = proxy_->Start(
      options_.proxy,
      [this](UniqueFd connection, const std::string& peer) {
        ServeProxyConnection(std::move(connection), peer, proxyTargets_, options_.http, log_,
                             stop_);
      },
      bound_.proxy, error);
  if (result != S_OK) return result;
  pump_ = std::make_unique<NoticePump>(*context_, *tunnel_);
  store_->notices().SetListener([this] { pump_->Wake(); });
  return pump_->Start(error);
}

void Service::Stop() {
  if (!running_) return;
  running_ = false;
  store_->notices().SetListener(nullptr);
  stop_.Raise();
  if (pump_) pump_->Stop();
  if (http_) http_->Join();
  if (proxy_) proxy_->Join();
  if (tunnel_) tunnel_->Join();
  log_.Info("stopped");
}

}  // namespace orv::service
