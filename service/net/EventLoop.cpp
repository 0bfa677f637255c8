#include "service/net/EventLoop.h"

#include "service/net/Connection.h"

namespace orv::service {

EventLoop::EventLoop(ServiceContext& context, std::size_t memoryBudget)
    : context_(context),
      budget_(memoryBudget),
      keepRunning_(boost::asio::make_work_guard(io_)),
      timers_(io_) {}

EventLoop::~EventLoop() {
  Stop([] {});
}

Result EventLoop::Start(std::string& error) {
  if (timers_.Start(error) != S_OK) return E_FAIL;
  try {
    thread_ = std::thread([this] { io_.run(); });
  } catch (const std::exception&) {
    error = "cannot start the event loop thread";
    return E_FAIL;
  }
  started_ = true;
  return S_OK;
}

void EventLoop::Stop(std::function<void()> closeOnLoop) {
  if (started_) {
    started_ = false;
    boost::asio::post(io_, [this, closeOnLoop = std::move(closeOnLoop)] {
      closeOnLoop();
      const auto open = connections_;
      for (const std::shared_ptr<Connection>& connection : open) connection->Close();
      io_.stop();
    });
    thread_.join();
  }
  timers_.Stop();
  workers_.stop();
  openWorkers_.stop();
  workers_.join();
  openWorkers_.join();
  connections_.clear();
}

}  // namespace orv::service
