// The service's event loop as the gateway sees it: its Asio context, its
// clock deadlines and its workers.
#pragma once

#include "service/gateway/GatewayLoop.h"
#include "service/net/EventLoop.h"

namespace orv::service {

class GatewayLoopAdapter : public IGatewayLoop {
 public:
  explicit GatewayLoopAdapter(EventLoop& loop) : loop_(loop) {}

  boost::asio::io_context& io() override { return loop_.io(); }
  GatewayTimer At(std::int64_t deadlineMs, std::function<void()> due) override;
  void Cancel(const GatewayTimer& timer) override;
  void Offload(std::function<void()> work, std::function<void()> done) override;

 private:
  EventLoop& loop_;
};

}  // namespace orv::service
