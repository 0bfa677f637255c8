// One running copy of the client per user: a lock file taken with flock and
// a local socket beside it, through which a later start reaches the running
// copy with one window message. The kernel drops a flock when its process
// ends, however it ends, so a lock file left by a killed copy never blocks a
// start; the socket file it left is replaced by the next copy that holds
// the lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/LocalSocketServer.h"
#include "platform/MessageRegistry.h"
#include "platform/ResultCodes.h"

namespace orv {

struct InstanceMessage {
  std::uint32_t message = 0;
  MessageParam wParam = 0;
  MessageParam lParam = 0;
};

class SingleInstance {
 public:
  // A message from a later start, called on the instance's own thread; the
  // later start waits until it returns.
  using Handler = std::function<void(const InstanceMessage& message)>;

  // How long a later start tries to reach the running copy, which may
  // still be starting, and then waits for its answer.
  static constexpr std::int64_t kConnectTryMs = 2000;
  static constexpr std::int64_t kAnswerWaitMs = 2000;

  // Takes the lock file `directory` NAME ".lock". When this process gets
  // it, listens on the socket `directory` NAME and hands every message that
  // arrives to `handler`; `instance` holds both. When another process holds
  // the lock, sends it `toRunning` and returns E_ALREADY_RUNNING (also when
  // it could not be reached). Any other failure returns its code and holds
  // nothing. `directory` ends in "/" and should be private to the user
  // (platform/RuntimeDirectory.h).
  static Result Claim(const std::string& directory, const std::string& name,
                      const InstanceMessage& toRunning, Handler handler,
                      std::unique_ptr<SingleInstance>& instance);

  // Stops listening and waits for a message being handled, removes the
  // socket, then releases the lock.
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

 private:
  SingleInstance(int lockFd, Handler handler);
  void Serve(int connection, int wakeFd);

  int lockFd_;
  Handler handler_;
  std::unique_ptr<LocalSocketServer> server_;
};

}  // namespace orv
