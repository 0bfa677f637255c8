// A listening local socket whose connections are served one at a time, in
// the order they come, on a thread of its own until the server goes. The
// socket file has mode 0600 from the moment it exists and is removed at
// the end.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/ResultCodes.h"

namespace orv {

class LocalSocketServer {
 public:
  // Serves one connection, which is closed afterwards. `wakeFd` becomes
  // readable once the server stops, so that a wait for the peer can end.
  using Serve = std::function<void(int connection, int wakeFd)>;

  // Replaces a socket file at `path` (the caller makes sure that no other
  // server listens there) and starts serving. E_INVALIDARG when the path
  // does not fit into a socket address, E_FAIL when it cannot be bound.
  [[nodiscard]] static Result Open(const std::string& path, Serve serve,
                                   std::unique_ptr<LocalSocketServer>& server);
  // Stops after the connection in hand, then removes the socket file.
  ~LocalSocketServer();
  LocalSocketServer(const LocalSocketServer&) = delete;
  LocalSocketServer& operator=(const LocalSocketServer&) = delete;

 private:
  LocalSocketServer(int listenFd, int wakeFd, std::string path, Serve serve);
  void Run();

  int listenFd_;
  int wakeFd_;  // an eventfd written once to end the thread
  std::string path_;
  Serve serve_;
  std::thread thread_;
};

}  // namespace orv
