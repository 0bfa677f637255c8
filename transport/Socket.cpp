#include "transport/Socket.h"

#include <netinet/in.h>

#include <cstring>
#include <system_error>

#include "base/Log.h"
#include "transport/Ipv4.h"
#include "transport/TcpConnection.h"

namespace orv {

Socket::Socket(ISessionDataObserver& observer, int waitMs, Resolver resolver)
    : observer_(observer),
      waitMs_(waitMs > 0 ? waitMs : 1),
      resolver_(resolver ? std::move(resolver) : Resolver(ResolveIpv4)) {}

Socket::~Socket() { Close(); }

// A failure met after SetQuietClose is the caller's own doing: it clears the
// flag instead of being reported.
void Socket::Report(Result code, const char* logLine, const char* detail) {
  if (quietClose_.exchange(false)) return;
  if (logLine != nullptr) logText(logLine);
  if (detail != nullptr) logText(detail);
  logText("向session报告错误");
  observer_.OnError(code);
}

bool Socket::TargetAddress(const std::string& host, int port, bool refresh, std::string& address) {
  if (IsDottedIpv4(host)) {
    address = host;
    return true;
  }
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!refresh && !cachedAddress_.empty()) {
      address = cachedAddress_;
      return true;
    }
    cachedAddress_.clear();
  }
  std::string resolved;
  if (resolver_(host, port, resolved) != S_OK || !IsDottedIpv4(resolved)) return false;
  std::lock_guard<std::mutex> guard(mutex_);
  cachedAddress_ = resolved;
  address = resolved;
  return true;
}

std::shared_ptr<TcpConnection> Socket::TryConnect(const std::string& address, int port,
                                                  bool& noSocket) {
  noSocket = false;
  sockaddr_in target{};
  if (!Ipv4Address(address, port, target)) return nullptr;
  const int fd = TcpConnection::NewSocket();
  if (fd < 0) {
    noSocket = true;
    return nullptr;
  }
  auto connection = std::make_shared<TcpConnection>(fd);
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (refused_) return nullptr;
    current_ = connection;  // from now on Shutdown and Refuse can end the attempt
  }
  if (connection->Connect(target, waitMs_, kMaxEmptyWaits)) return connection;
  std::lock_guard<std::mutex> guard(mutex_);
  if (current_ == connection) current_.reset();
  return nullptr;
}

void Socket::Connect(const std::string& host, int port) {
  Shutdown();  // a connection left from the last exchange is ended first
  quietClose_ = false;
  std::string address;
  bool noSocket = false;
  std::shared_ptr<TcpConnection> connection;
  if (TargetAddress(host, port, false, address)) connection = TryConnect(address, port, noSocket);
  // A name whose kept address no longer answers is resolved once more.
  const bool isName = !IsDottedIpv4(host);
  if (!connection && !noSocket && isName && !address.empty() && !Refused()) {
    address.clear();
    if (TargetAddress(host, port, true, address)) connection = TryConnect(address, port, noSocket);
  }
  if (Refused()) return;  // the session has ended; nobody waits for a report
  if (!connection) {
    Report(E_SOCKET_CONN, noSocket || address.empty() ? "session E_SOCKET_CONN" : "E_SOCKET_CONN");
    return;
  }
  connection->connected = true;
  observer_.OnConnected();
}

void Socket::Shutdown() {
  std::lock_guard<std::mutex> guard(mutex_);
  sending_ = false;
  receiving_ = false;
  if (current_) {
    current_->Shutdown();
    current_.reset();
  }
}

void Socket::Refuse() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    refused_ = true;
  }
  Shutdown();
}

bool Socket::Refused() {
  std::lock_guard<std::mutex> guard(mutex_);
  return refused_;
}

void Socket::Close() {
  Shutdown();
  std::thread finished;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (ioThread_.joinable() && ioThread_.get_id() != std::this_thread::get_id()) {
      finished = std::move(ioThread_);
    }
  }
  if (finished.joinable()) finished.join();
}

void Socket::StopSending() {
  std::lock_guard<std::mutex> guard(mutex_);
  sending_ = false;
}

void Socket::Send(const void* data, int length) {
  if (length <= 0) return;
  bool started = true;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!current_ || !current_->connected) return;
    sendLength_ = length < kPieceSize ? length : kPieceSize;
    std::memcpy(sendBuffer_, data, static_cast<std::size_t>(sendLength_));
    sending_ = true;
    if (ioRunning_) return;  // the running thread takes the piece
    // A thread that ended on its own is joined before the next one starts.
    if (ioThread_.joinable()) ioThread_.join();
    try {
      ioThread_ = std::thread(&Socket::IoThreadMain, this);
      ioRunning_ = true;
    } catch (const std::system_error&) {
      sending_ = false;
      started = false;
    }
  }
  if (!started) {
    Shutdown();
    Report(E_SOCKET_SEND, "E_SOCKET_SEND");
  }
}

void Socket::IoThreadMain() {
  for (;;) {
    std::shared_ptr<TcpConnection> connection;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (!sending_ || !current_) {
        sending_ = false;
        quietClose_ = false;
        ioRunning_ = false;
        return;
      }
      connection = current_;
    }
    if (SendPieces(*connection)) ReceivePieces(*connection);
  }
}

// Sends every piece queued by Send, including those that OnSent queues.
bool Socket::SendPieces(TcpConnection& connection) {
  std::uint8_t piece[kPieceSize];
  for (;;) {
    int length = 0;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (!sending_) return true;
      length = sendLength_;
      std::memcpy(piece, sendBuffer_, static_cast<std::size_t>(length));
      sending_ = false;
    }
    if (!connection.SendAll(piece, length)) {
      Fail(connection, E_SOCKET_SEND, "E_SOCKET_SEND");
      return false;
    }
    observer_.OnSent();
  }
}

void Socket::ReceivePieces(TcpConnection& connection) {
  int turns = 0;
  while (receiving_) {
    if (++turns > kMaxEmptyWaits) {
      Fail(connection, E_RECV_TIMEOUT, "E_RECV_TIMEOUT");
      return;
    }
    const int ready = connection.WaitReadable(waitMs_);
    if (!receiving_) return;  // ended by Close, StopReceiving or Shutdown
    if (ready < 0) {
      logText("Select错误，关闭Socket");
      Fail(connection, E_SOCKET_RECV, nullptr);
      return;
    }
    if (ready == 0) continue;
    std::uint8_t buffer[kPieceSize] = {};
    const int got = connection.Receive(buffer, kPieceSize);
    if (got == TcpConnection::kNothingYet) continue;
    if (got < 0) {
      Fail(connection, E_SOCKET_RECV, "E_SOCKET_RECV");
      return;
    }
    // 0 bytes: the peer has closed, so nothing more can come. The exchange
    // ends now with the code of an answer that stopped short, instead of
    // running through the remaining waits, each of which returns at once;
    // the log names that code, then says what happened.
    if (got == 0) {
      Fail(connection, E_RECV_TIMEOUT, "E_RECV_TIMEOUT", "服务器已关闭连接，应答不完整");
      return;
    }
    turns = 0;
    observer_.OnData(buffer, got);
  }
}

void Socket::Fail(TcpConnection& connection, Result code, const char* logLine, const char* detail) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    sending_ = false;
    receiving_ = false;
    connection.Shutdown();
    if (current_.get() == &connection) current_.reset();
  }
  Report(code, logLine, detail);
}

}  // namespace orv
