/*
 * Runs a test's script against real TCP connections on a thread of its own. The constructor
 * listens and starts Run, which accepts one connection, wraps it in a ScriptedPeer, runs the
 * script and closes the descriptor. The peer's blocking reads end when the client closes or when
 * Stop shuts the connection down. mutex_ guards the open descriptor and the recorded requests,
 * which the test thread and the server thread share.
 */
#include "tests/unit/transport/ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace orv::test {

std::string ScriptedPeer::ReadBytes(std::size_t count) {
  std::string out;
  char piece[4096];
  while (out.size() < count) {
    // Asks for no more than is still missing, so bytes past count stay in the socket for the next
    // read.
    const ssize_t got = ::recv(fd_, piece, std::min(sizeof(piece), count - out.size()), 0);
    if (got <= 0) break;
    out.append(piece, static_cast<std::size_t>(got));
  }
  return out;
}

std::string ScriptedPeer::ReadRequest() {
  std::string request;
  char byte;
  // Reads byte by byte so that nothing after the blank line is consumed before the length is
  // known.
  while (request.find("\r\n\r\n") == std::string::npos) {
    if (::recv(fd_, &byte, 1, 0) != 1) return {};
    request.push_back(byte);
  }
  const std::size_t at = request.find("Content-Length: ");
  // 16 is the length of the searched text, whose case must match. Without that line the body
  // counts as empty.
  const std::size_t length = at == std::string::npos ? 0 : std::stoul(request.substr(at + 16));
  request += ReadBytes(length);
  server_.Record(request);
  return request;
}

void ScriptedPeer::Write(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // could end the test process.
    const ssize_t sent = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (sent <= 0) return;
    done += static_cast<std::size_t>(sent);
  }
}

void ScriptedPeer::WritePieces(std::string_view bytes, std::size_t pieceSize) {
  // pieceSize must be above zero, as it is the step of the loop.
  for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
    Write(bytes.substr(at, pieceSize));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void ScriptedPeer::StallUntilClosed() {
  char piece[256];
  while (::recv(fd_, piece, sizeof(piece), 0) > 0) {
  }
}

void ScriptedPeer::Reset() {
  // Lingering for zero seconds makes the later close send a reset. The descriptor stays open here;
  // Run closes it once the script returns.
  linger hard{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
  ::shutdown(fd_, SHUT_RD);
}

ScriptedServer::ScriptedServer(Script script, const std::string& address, int port)
    : script_(std::move(script)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, address.c_str(), &where.sin_addr);
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&where), sizeof(where)) != 0 ||
      ::listen(listenFd_, 8) != 0) {
    throw std::runtime_error("cannot listen on " + address);
  }
  socklen_t size = sizeof(where);
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&where), &size);
  // With port 0 the system picks the port, so the real number is read back.
  port_ = ntohs(where.sin_port);
  // Started last, because Run uses the listening descriptor at once.
  thread_ = std::thread([this] { Run(); });
}

ScriptedServer::~ScriptedServer() { Stop(); }

void ScriptedServer::Stop() {
  // Set before peerFd_ is looked at, while Run stores peerFd_ before it checks the flag. Either
  // Stop finds the connection and shuts it down, or Run skips the script. A script must not call
  // Stop, which joins the thread the script runs on.
  stopping_ = true;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (peerFd_ >= 0) ::shutdown(peerFd_, SHUT_RDWR);
  }
  if (thread_.joinable()) thread_.join();
  // Closed only after the join, since Run polls this descriptor. A second Stop finds nothing left
  // to do.
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
}

std::vector<std::string> ScriptedServer::requests() {
  std::lock_guard<std::mutex> guard(mutex_);
  return requests_;
}

void ScriptedServer::Record(const std::string& request) {
  std::lock_guard<std::mutex> guard(mutex_);
  requests_.push_back(request);
}

void ScriptedServer::Run() {
  while (!stopping_) {
    pollfd entry{listenFd_, POLLIN, 0};
    // The 5 ms limit lets the loop notice stopping_ when no client comes.
    if (::poll(&entry, 1, 5) <= 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      peerFd_ = fd;
    }
    ++connections_;
    ScriptedPeer peer(fd, *this);
    if (!stopping_) script_(peer);
    {
      std::lock_guard<std::mutex> guard(mutex_);
      // Cleared before the close, so that Stop cannot shut down a descriptor number already
      // reused.
      peerFd_ = -1;
    }
    ::close(fd);
  }
}

ScriptedServer::Script Answer(std::string answer, std::size_t pieceSize) {
  return [answer, pieceSize](ScriptedPeer& peer) {
    if (peer.ReadRequest().empty()) return;
    peer.WritePieces(answer, pieceSize);
    peer.StallUntilClosed();
  };
}

std::string HttpOk(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace orv::test
