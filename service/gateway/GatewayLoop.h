// What the gateway needs of the service's event loop: the Asio context its
// sockets run on, deadlines on the process clock (so that a test's manual
// clock drives every retry and time-out), and the worker pool for the
// database work that blocks.
#pragma once

#include <boost/asio/io_context.hpp>
#include <cstdint>
#include <functional>

namespace orv::service {

struct GatewayTimer {
  std::int64_t deadlineMs = 0;
  std::uint64_t id = 0;  // 0: none
};

class IGatewayLoop {
 public:
  virtual ~IGatewayLoop() = default;

  virtual boost::asio::io_context& io() = 0;
  // Runs `due` on the loop once the process clock's steady time reaches
  // `deadlineMs`. Any thread.
  virtual GatewayTimer At(std::int64_t deadlineMs, std::function<void()> due) = 0;
  // Drops a deadline not yet due; `due` may still run when it was already
  // posted, so it checks that it is still wanted.
  virtual void Cancel(const GatewayTimer& timer) = 0;
  // Runs `work` on a worker, then `done` on the loop. Neither may throw.
  virtual void Offload(std::function<void()> work, std::function<void()> done) = 0;
};

}  // namespace orv::service
