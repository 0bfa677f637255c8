#include "service/net/Service.h"

#include <algorithm>
#include <new>

#include "service/net/DescriptorLimit.h"
#include "service/net/HttpConnection.h"
#include "service/net/HttpReply.h"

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
  } catch (const std::exception& failure) {
    error = std::string("cannot start: ") + failure.what();
    Stop();
    return E_FAIL;
  }
}

Result Service::StartAll(std::string& error) {
  if (started_) {
    error = "the service has been started before";
    return E_FAIL;
  }
  started_ = true;
  const Result opened = Store::Open(options_.dataDir, options_.sessionIdleMs, store_, error);
  if (opened != S_OK) return opened;
  if (!log_.Open(options_.logToJournal ? std::string() : LogPath(), options_.logToStderr,
                 options_.logMaxBytes)) {
    error = "cannot open " + LogPath();
    return E_FAIL;
  }
  IPasswordHasher& passwords =
      options_.passwordHasher != nullptr ? *options_.passwordHasher : Pbkdf2Hasher();
  // What was queued while no service ran is for no open tunnel; a tunnel
  // that opens is sent its user's pending keywords, so it hears of them once.
  std::vector<Notice> stale;
  if (store_->notices().TakeQueued(stale) != S_OK) {
    log_.Info("notices: cannot clear the queue (database busy?)");
  }
  context_.reset(new ServiceContext{*store_, log_, options_, passwords});
  endpoint_ = std::make_unique<MxmlEndpoint>(*context_);
  loop_ = std::make_unique<EventLoop>(*context_, options_.memoryBudget);
  running_ = true;
  FitConnections();
  const Result started = StartPorts(error);
  if (started != S_OK) {
    Stop();
    return started;
  }
  log_.Info("listening " + bound_.Text());
  return S_OK;
}

// Every connection takes a descriptor; more connections than the limit
// holds would end in failed accepts instead of clean refusals. The three
// ports share what the limit holds.
void Service::FitConnections() {
  maxConnections_ = options_.maxConnections;
  const std::uint64_t limit = DescriptorLimit();
  const std::size_t fit = limit != 0 ? ConnectionsThatFit(limit) : kPorts * maxConnections_;
  pool_ = std::make_shared<ConnectionPool>(std::min(fit, kPorts * maxConnections_));
  log_.Info("descriptors: the limit is " + std::to_string(limit) + ", room for " +
            std::to_string(pool_->Capacity()) + " connections on the three ports together (" +
            std::to_string(maxConnections_) + " at most on each)");
}

Result Service::StartPorts(std::string& error) {
  const std::size_t perPeer = options_.maxPerPeer != 0
                                  ? std::min(options_.maxPerPeer, maxConnections_)
                                  : DefaultMaxPerPeer(maxConnections_);
  auto gate = [&] { return std::make_shared<PortGate>(maxConnections_, perPeer, pool_); };
  auto httpGate = gate();
  auto tunnelGate = gate();
  auto proxyGate = gate();
  tunnel_ = std::make_unique<TunnelServer>(*loop_);
  tunnelPort_ = std::make_unique<Listener>(*loop_, "tunnel", std::string(), tunnelGate);
  Result result = tunnelPort_->Start(
      options_.tunnel,
      [this](Socket socket, std::string peer, PortSlot slot) {
        tunnel_->Adopt(std::move(socket), std::move(peer), std::move(slot));
      },
      bound_.tunnel, error);
  if (result != S_OK) return result;
  http_ = std::make_unique<Listener>(*loop_, "http", HttpError(503), httpGate);
  result = http_->Start(
      options_.listen,
      [this](Socket socket, std::string peer, PortSlot slot) {
        HttpConnection::Serve(*loop_, *endpoint_, std::move(socket), std::move(peer),
                              std::move(slot));
      },
      bound_.http, error);
  if (result != S_OK) return result;
  proxyTargets_.reset(new ProxyTargets{*tunnel_, *endpoint_, bound_.tunnel.port});
  proxy_ = std::make_unique<Listener>(*loop_, "proxy", HttpError(503), proxyGate);
  result = proxy_->Start(
      options_.proxy,
      [this](Socket socket, std::string peer, PortSlot slot) {
        ProxyConnection::Serve(*loop_, *proxyTargets_, std::move(socket), std::move(peer),
                               std::move(slot));
      },
      bound_.proxy, error);
  if (result != S_OK) return result;
  // A connection that ends frees a descriptor: a port that paused for want
  // of one tries again.
  const auto resume = [this] {
    http_->Resume();
    tunnelPort_->Resume();
    proxy_->Resume();
  };
  gates_ = {httpGate, tunnelGate, proxyGate};
  for (const std::shared_ptr<PortGate>& each : gates_) each->OnRelease(resume);
  pump_ = std::make_unique<NoticePump>(*loop_, *tunnel_);
  wake_ = std::make_unique<WakeSocket>(*loop_);
  if (options_.collect) {
    gatewayLoop_ = std::make_unique<GatewayLoopAdapter>(*loop_);
    gateway_ = std::make_unique<Gateway>(*gatewayLoop_, *store_, log_, options_);
    result = gateway_->Start(error);
    if (result != S_OK) return result;
  }
  result = wake_->Start(
      options_.dataDir, [this] { Woken(); }, error);
  if (result != S_OK) return result;
  store_->notices().SetListener([this] { Woken(); });
  loop_->Post([this] { pump_->Start(); });
  if (!options_.sendmailPath.empty()) {
    outgoing_ = std::make_unique<OutgoingQueue>(*store_, log_, options_.sendmailPath,
                                                options_.sendmailTimeoutMs);
    store_->outbox().SetListener([this] { outgoing_->Wake(); });
    result = outgoing_->Start(error);
    if (result != S_OK) return result;
  }
  return loop_->Start(error);
}

// A change was announced: the tunnels hear of it, and the collectors see
// added, changed and removed accounts.
void Service::Woken() {
  pump_->Wake();
  if (gateway_) gateway_->Rescan();
}

void Service::CloseOnLoop() {
  if (gateway_) gateway_->StopOnLoop();
  for (Listener* listener : {http_.get(), tunnelPort_.get(), proxy_.get()}) {
    if (listener != nullptr) listener->Close();
  }
  if (wake_) wake_->Close();
}

void Service::Stop() {
  if (!running_) return;
  running_ = false;
  store_->notices().SetListener(nullptr);
  store_->outbox().SetListener(nullptr);
  if (outgoing_) outgoing_->Stop();  // a running program ends with it
  loop_->Stop([this] { CloseOnLoop(); });
  CloseOnLoop();
  for (const std::shared_ptr<PortGate>& gate : gates_) gate->OnRelease(nullptr);
  log_.Info("stopped");
}

void Service::NoteAbandoned() { log_.Info("stopping: the work still running is abandoned"); }

}  // namespace orv::service
