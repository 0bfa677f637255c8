/*
 * Plays the server side of TCP connections for tests. ScriptedPeer listens, PeerConnection reads
 * and writes one accepted socket, and ScriptedServer runs its script on a thread of its own for
 * one connection after another. Complete requests go from ReadRequest through the record callback
 * into the server's list. Stop ends blocking calls by shutting the sockets down from the outside,
 * then joins the thread.
 */
#include "tests/support/ScriptedPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/Eventually.h"

namespace orv::test {
namespace {

sockaddr_in LoopbackAddress(const std::string& address, int port) {
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, address.c_str(), &where.sin_addr);
  return where;
}

// A timeout of -1 waits without limit and 0 only asks. A closed or failed connection also counts
// as readable, so the caller's recv has to tell the difference. An interrupted poll starts again
// with the full timeout.
bool Readable(int fd, int timeoutMs) {
  pollfd wait{fd, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&wait, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  return ready == 1;
}

}  // namespace

PeerConnection::PeerConnection(int fd, std::function<void(const std::string&)> record)
    : fd_(fd), record_(std::move(record)) {}

PeerConnection::~PeerConnection() { Close(); }

// Reads byte by byte so that nothing after the terminator is taken from the socket; ReadRequest
// relies on this to find the body. The timeout applies to each byte. On timeout or close the
// partial text is returned, so callers must check how it ends.
std::string PeerConnection::ReadUntil(std::string_view terminator, int timeoutMs) {
  std::string got;
  while (got.size() < terminator.size() ||
         got.compare(got.size() - terminator.size(), terminator.size(), terminator) != 0) {
    char byte = 0;
    if (!Readable(fd_, timeoutMs) || ::recv(fd_, &byte, 1, 0) != 1) break;
    got.push_back(byte);
  }
  return got;
}

std::string PeerConnection::ReadBytes(std::size_t count, int timeoutMs) {
  std::string out;
  char piece[4096];
  while (out.size() < count && Readable(fd_, timeoutMs)) {
    // Asking for no more than is still needed leaves the bytes of a following request in the
    // socket.
    const ssize_t got = ::recv(fd_, piece, std::min(sizeof(piece), count - out.size()), 0);
    if (got <= 0) break;
    out.append(piece, static_cast<std::size_t>(got));
  }
  return out;
}

std::string PeerConnection::ReadRequest() {
  std::string request = ReadUntil("\r\n\r\n", 10000);
  // An incomplete header gives an empty string and is not recorded.
  if (request.size() < 4 || request.compare(request.size() - 4, 4, "\r\n\r\n") != 0) return {};
  const std::size_t at = request.find("Content-Length: ");
  // 16 is the length of "Content-Length: ", and stoul stops at the "\r": "Content-Length: 12\r\n"
  // gives 12. Without the header the body counts as empty.
  const std::size_t length = at == std::string::npos ? 0 : std::stoul(request.substr(at + 16));
  request += ReadBytes(length);
  if (record_) record_(request);
  return request;
}

bool PeerConnection::AwaitClosedByClient(std::string* rest, int timeoutMs) {
  for (;;) {
    char buffer[256];
    if (!Readable(fd_, timeoutMs)) return false;
    const ssize_t got = ::recv(fd_, buffer, sizeof(buffer), 0);
    // An error such as a reset counts as closed, just like an orderly end; only a timeout gives
    // false.
    if (got <= 0) return true;
    if (rest != nullptr) rest->append(buffer, static_cast<std::size_t>(got));
  }
}

bool PeerConnection::StillOpen() {
  if (!Readable(fd_, 0)) return true;
  char byte = 0;
  // Readable means either data or the end of the stream. Peeking tells them apart and leaves the
  // byte for the next read.
  return ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

void PeerConnection::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test process.
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// TCP_NODELAY keeps the kernel from holding small pieces back to join them. Ten bytes with a
// pieceSize of 4 go out as 4, 4 and 2. pieceSize must be above zero, or the loop would not
// advance.
void PeerConnection::WritePieces(std::string_view bytes, std::size_t pieceSize) {
  const int yes = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
  for (std::size_t at = 0; at < bytes.size(); at += pieceSize) Write(bytes.substr(at, pieceSize));
}

void PeerConnection::StallUntilClosed() {
  char piece[256];
  while (::recv(fd_, piece, sizeof(piece), 0) > 0) {
  }
}

void PeerConnection::Reset() {
  // Lingering for zero seconds makes the later close send a reset instead of an orderly end.
  linger hard{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
  ::shutdown(fd_, SHUT_RD);
}

void PeerConnection::Close() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (fd_ >= 0) ::close(fd_);
  // With -1 a second Close does nothing, and Shutdown cannot hit a descriptor number that has
  // since been reused.
  fd_ = -1;
}

void PeerConnection::Shutdown() {
  std::lock_guard<std::mutex> guard(mutex_);
  // Shutting down wakes a thread blocked on this socket, while the descriptor stays valid until
  // its owner closes it.
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

ScriptedPeer::ScriptedPeer(int backlog, const std::string& address, int port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in where = LoopbackAddress(address, port);
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&where), sizeof(where)) != 0 ||
      ::listen(fd_, backlog) != 0) {
    ::close(fd_);
    // The destructor does not run when the constructor throws, hence the close just before.
    throw std::runtime_error("cannot listen on " + address);
  }
  // With port 0 the kernel has picked the port, so the real one is read back.
  socklen_t size = sizeof(where);
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&where), &size);
  port_ = ntohs(where.sin_port);
}

ScriptedPeer::~ScriptedPeer() { ::close(fd_); }

std::unique_ptr<PeerConnection> ScriptedPeer::Accept(
    int timeoutMs, std::function<void(const std::string&)> record) {
  if (!Readable(fd_, timeoutMs)) return nullptr;
  const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  return fd < 0 ? nullptr : std::make_unique<PeerConnection>(fd, std::move(record));
}

bool ScriptedPeer::HasPendingConnection() { return Readable(fd_, 0); }

// A listening socket that is shut down wakes its pollers and accepts no more.
void ScriptedPeer::Shutdown() { ::shutdown(fd_, SHUT_RDWR); }

ScriptedServer::ScriptedServer(Script script, const std::string& address, int port)
    : script_(std::move(script)), listener_(8, address, port) {
  // The listener is already accepting into its backlog, so a client may connect before Run gets to
  // Accept.
  thread_ = std::thread([this] { Run(); });
}

ScriptedServer::~ScriptedServer() { Stop(); }

void ScriptedServer::Stop() {
  // The flag is set before mutex_ is taken. Run checks it under the same mutex before publishing
  // current_, so a new connection is either shut down here or dropped by Run. A script must not
  // call Stop, since the thread would join itself.
  stopping_ = true;
  listener_.Shutdown();
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (current_ != nullptr) current_->Shutdown();
  }
  if (thread_.joinable()) thread_.join();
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
    std::unique_ptr<PeerConnection> peer =
        listener_.Accept(-1, [this](const std::string& request) { Record(request); });
    // Accept returns null after a shutdown or a failed accept; the loop condition then decides
    // whether to go on.
    if (!peer) continue;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (stopping_) return;
      current_ = peer.get();
    }
    ++connections_;
    script_(*peer);
    {
      std::lock_guard<std::mutex> guard(mutex_);
      // Cleared before the connection is destroyed, so Stop never reaches a dangling pointer.
      current_ = nullptr;
    }
    peer.reset();
    // Counted only after the socket is closed, so a test that sees the count can rely on that.
    ++closed_;
  }
}

ScriptedServer::Script Answer(std::string answer, std::size_t pieceSize) {
  return [answer, pieceSize](PeerConnection& peer) {
    if (peer.ReadRequest().empty()) return;
    peer.WritePieces(answer, pieceSize);
    // Waits for the client to close, so the end of the answer is not marked by the server hanging
    // up.
    peer.StallUntilClosed();
  };
}

std::string HttpOk(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

int UnusedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = LoopbackAddress("127.0.0.1", 0);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  socklen_t length = sizeof(address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  // The socket was bound but never listened, so the port number comes from the kernel and no
  // listener is left behind.
  return ntohs(address.sin_port);
}

// The caller owns the returned descriptor.
int ConnectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = LoopbackAddress("127.0.0.1", port);
  ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  return fd;
}

namespace {

// True when /proc/net/tcp lists a socket in SYN_SENT (state 02) whose
// remote end is 127.0.0.1:`port`.
bool SynSentTo(int port) {
  std::ifstream table("/proc/net/tcp");
  char remote[16];
  // The table prints the address as a little-endian word but the port in plain hex, so port 8080
  // becomes "0100007F:1F90".
  std::snprintf(remote, sizeof(remote), "0100007F:%04X", port);
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, peer, state;
    fields >> slot >> local >> peer >> state;
    if (peer == remote && state == "02") return true;
  }
  return false;
}

}  // namespace

bool AwaitHangingConnect(int port, int timeoutMs) {
  return Eventually([port] { return SynSentTo(port); }, std::chrono::milliseconds(timeoutMs));
}

}  // namespace orv::test
