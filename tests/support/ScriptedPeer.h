// The scripted TCP peer of the tests, on a loopback address: it plays the
// service, the WAP gateway's proxy or a peer that misbehaves. A test either
// drives it step by step (ScriptedPeer: accept, read what the client sent,
// write, stay silent, close) or lets a ScriptedServer run a script for each
// connection on a thread of its own. Every call that waits has a real-time
// limit that only guards against a hang.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orv::test {

// One accepted connection.
class PeerConnection {
 public:
  // Takes over `fd`. `record` (may be empty) receives every request that
  // ReadRequest reads.
  explicit PeerConnection(int fd, std::function<void(const std::string&)> record = nullptr);
  ~PeerConnection();
  PeerConnection(const PeerConnection&) = delete;
  PeerConnection& operator=(const PeerConnection&) = delete;

  // Everything up to and including `terminator`; what arrived so far when
  // the client closes or nothing comes for `timeoutMs`.
  std::string ReadUntil(std::string_view terminator, int timeoutMs = 5000);
  // Up to `count` bytes; fewer when the client closes or nothing comes for
  // `timeoutMs`.
  std::string ReadBytes(std::size_t count, int timeoutMs = 10000);
  // The HTTP request: the head up to the blank line, then Content-Length
  // bytes. Empty when the client closed first.
  std::string ReadRequest();
  // Reads until the client closes; false when it does not within the limit.
  bool AwaitClosedByClient(std::string* rest = nullptr, int timeoutMs = 5000);
  // True while the client has neither closed nor sent anything more.
  bool StillOpen();
  void Write(std::string_view bytes);
  // Writes in pieces of `pieceSize`, each sent on its own. (The client
  // reads at most what has arrived, so it may still take several at once.)
  void WritePieces(std::string_view bytes, std::size_t pieceSize);
  // Says nothing until the client closes the connection or the server
  // shuts it down; no time limit.
  void StallUntilClosed();
  // Makes the close of the connection (at the end of the script, or by
  // Close) a reset instead of an orderly end.
  void Reset();
  void Close();
  // Any thread: ends both directions, which wakes a read in progress.
  void Shutdown();

 private:
  std::mutex mutex_;  // guards fd_ against Shutdown from another thread
  int fd_;
  std::function<void(const std::string&)> record_;
};

// A listening socket on a loopback address (port 0: an ephemeral one),
// driven by the test.
class ScriptedPeer {
 public:
  explicit ScriptedPeer(int backlog = 16, const std::string& address = "127.0.0.1", int port = 0);
  ~ScriptedPeer();
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

  int port() const { return port_; }
  // The next connection, or null when none comes within the limit.
  std::unique_ptr<PeerConnection> Accept(int timeoutMs = 5000,
                                         std::function<void(const std::string&)> record = nullptr);
  bool HasPendingConnection();
  // Wakes an Accept in progress and refuses every later one.
  void Shutdown();

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A ScriptedPeer whose thread accepts one connection at a time and runs a
// script against it, then closes it.
class ScriptedServer {
 public:
  using Script = std::function<void(PeerConnection&)>;

  explicit ScriptedServer(Script script, const std::string& address = "127.0.0.1", int port = 0);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  int port() const { return listener_.port(); }
  int connections() const { return connections_; }
  // How many connections the server has closed after their script.
  int closed() const { return closed_; }
  // Every request read through ReadRequest so far.
  std::vector<std::string> requests();
  // Stops accepting, ends an open connection and joins the server thread.
  void Stop();

 private:
  void Run();
  void Record(const std::string& request);

  Script script_;
  ScriptedPeer listener_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> closed_{0};
  std::mutex mutex_;
  PeerConnection* current_ = nullptr;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// A script that reads each request and answers with `answer` written in
// pieces of `pieceSize`, then waits for the client to close.
ScriptedServer::Script Answer(std::string answer, std::size_t pieceSize = 1 << 20);

// "HTTP/1.1 200 OK" with Content-Length and the body.
std::string HttpOk(const std::string& body);

// A loopback port on which nothing listens: connections are refused.
int UnusedLoopbackPort();

// Connects a plain client socket (to fill a listener's backlog); the caller
// closes it.
int ConnectTo(int port);

// Waits until a connection attempt of this process to the loopback `port`
// hangs unanswered (its SYN was sent, as /proc/net/tcp shows), at most
// `timeoutMs` of real time. The state event after which a test may stop a
// connect that hangs, knowing that it does.
bool AwaitHangingConnect(int port, int timeoutMs = 5000);

}  // namespace orv::test
