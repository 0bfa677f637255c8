// A small TCP server for the socket and session tests: it accepts one
// connection at a time on a loopback address and runs a script against it
// (read the request, answer in chosen pieces, stall, close early).
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orv::test {

class ScriptedServer;

class ScriptedPeer {
 public:
  ScriptedPeer(int fd, ScriptedServer& server) : fd_(fd), server_(server) {}
  // The HTTP request: header up to the blank line, then Content-Length
  // bytes; recorded in the server's requests(). Empty when the client
  // closed first.
  std::string ReadRequest();
  // Up to `count` bytes (fewer only when the client closed).
  std::string ReadBytes(std::size_t count);
  void Write(std::string_view bytes);
  // Writes in pieces of `pieceSize`, pausing briefly after each so that the
  // client sees them one by one.
  void WritePieces(std::string_view bytes, std::size_t pieceSize);
  // Says nothing until the client closes the connection (or the server
  // stops).
  void StallUntilClosed();
  // Closes with a reset instead of an orderly end.
  void Reset();

 private:
  int fd_;
  ScriptedServer& server_;
};

class ScriptedServer {
 public:
  using Script = std::function<void(ScriptedPeer&)>;
  // Listens on `address` (port 0: an ephemeral one). Each accepted
  // connection runs `script` on the server thread, then is closed.
  explicit ScriptedServer(Script script, const std::string& address = "127.0.0.1", int port = 0);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  int port() const { return port_; }
  int connections() const { return connections_; }
  // Every request read through ReadRequest so far.
  std::vector<std::string> requests();
  void Record(const std::string& request);
  // Stops accepting, ends an open connection and joins the server thread.
  void Stop();

 private:
  void Run();

  Script script_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  int peerFd_ = -1;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// A script that reads each request and answers with `answer` written in
// pieces of `pieceSize`, then waits for the client to close.
ScriptedServer::Script Answer(std::string answer, std::size_t pieceSize = 1 << 20);

// "HTTP/1.1 200 OK" with Content-Length and the body.
std::string HttpOk(const std::string& body);

}  // namespace orv::test
