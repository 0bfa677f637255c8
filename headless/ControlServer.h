// The control socket of the running client: "orvantided.sock" in the
// program directory, mode 0600, serving only processes of the same user.
// Each connection carries one request (ControlProtocol.h); requests are
// served one at a time on the server's own thread, in the order they come.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "headless/ControlProtocol.h"
#include "headless/ControlReply.h"
#include "platform/LocalSocketServer.h"
#include "platform/ResultCodes.h"

namespace orv::control {

class Server {
 public:
  using Handler = std::function<Reply(const Request& request)>;

  // A client that sends nothing for this long is dropped.
  static constexpr int kReadWaitMs = 5000;

  // Binds the socket in `programDirectory` (an old socket file there is
  // replaced: the caller holds the single-instance lock) and starts
  // serving with `handler`. E_INVALIDARG when the path is too long for a
  // socket, E_FAIL when it cannot be bound.
  [[nodiscard]] static Result Open(const std::string& programDirectory, Handler handler,
                                   std::unique_ptr<Server>& server);
  // Stops serving once the request in hand is answered (a handler that
  // waits must be woken by its owner first) and removes the socket file.
  ~Server() = default;
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

 private:
  explicit Server(Handler handler) : handler_(std::move(handler)) {}
  void Serve(int connection, int wakeFd);

  Handler handler_;
  std::unique_ptr<LocalSocketServer> socket_;
};

}  // namespace orv::control
