#include "engine/TunnelConnection.h"

#include <cerrno>

#include "base/Log.h"
#include "transport/Ipv4.h"

namespace orv {

Result TunnelConnection::Open(const std::string& address, int port) {
  Close();
  sockaddr_in target{};
  if (!Ipv4Address(address, port, target)) {
    Fail(EINVAL);
    return E_SOCKET_CONN;
  }
  const int fd = TcpConnection::NewSocket();
  if (fd < 0) {
    Fail(errno);
    return E_SOCKET_CONN;
  }
  auto connection = std::make_shared<TcpConnection>(fd);
  {
    // Registered before connecting, so that a Shutdown or Cancel either
    // comes before (and is seen here) or finds the connection and ends the
    // attempt.
    std::lock_guard<std::mutex> guard(mutex_);
    if (cancelled_) {
      lastError_ = ECANCELED;
      return E_SOCKET_CONN;
    }
    current_ = connection;
  }
  if (!connection->Connect(target, kWaitMs, TcpConnection::kMaxWaits)) {
    Fail(connection->LastError());
    Close();
    logNumber("不能连接到服务器。", E_SOCKET_CONN);
    return E_SOCKET_CONN;
  }
  std::lock_guard<std::mutex> guard(mutex_);
  // A Shutdown while connecting ends the attempt even if it got through.
  valid_ = !connection->IsShutDown();
  if (!valid_) {
    lastError_ = ECANCELED;
    logNumber("不能连接到服务器。", E_SOCKET_CONN);
    return E_SOCKET_CONN;
  }
  return S_OK;
}

void TunnelConnection::Close() {
  std::lock_guard<std::mutex> guard(mutex_);
  current_.reset();
  valid_ = false;
  blockStart_ = blockEnd_ = 0;  // nothing of one connection is read on the next
}

bool TunnelConnection::Shutdown() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!current_) return false;
  // The descriptor stays open until the tunnel thread lets go of it, so it
  // can never be reused under a read that is still running.
  current_->Shutdown();
  valid_ = false;
  return true;
}

void TunnelConnection::Cancel() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    cancelled_ = true;
  }
  Shutdown();
}

bool TunnelConnection::Valid() {
  std::lock_guard<std::mutex> guard(mutex_);
  return valid_;
}

int TunnelConnection::LastError() {
  std::lock_guard<std::mutex> guard(mutex_);
  return lastError_;
}

std::shared_ptr<TcpConnection> TunnelConnection::Current() {
  std::lock_guard<std::mutex> guard(mutex_);
  return current_;
}

void TunnelConnection::Fail(int error) {
  std::lock_guard<std::mutex> guard(mutex_);
  lastError_ = error;
  valid_ = false;
}

int TunnelConnection::ReadByte(char& byte) {
  if (blockStart_ == blockEnd_) {
    const std::shared_ptr<TcpConnection> connection = Current();
    if (!connection) {
      Fail(ENOTCONN);
      return -1;
    }
    const int refilled = Refill(*connection);
    if (refilled != 1) return refilled;
  }
  byte = block_[blockStart_++];
  return 1;
}

int TunnelConnection::Refill(TcpConnection& connection) {
  for (;;) {
    // No time-out: a Shutdown makes the connection readable, so the wait
    // ends at once when the watchdog or a stop ends the tunnel.
    const int ready = connection.WaitReadable(-1);
    if (ready < 0) break;
    if (ready == 0) continue;  // interrupted by a signal
    const int count =
        connection.Receive(reinterpret_cast<std::uint8_t*>(block_), static_cast<int>(kReadBlock));
    if (count == TcpConnection::kNothingYet) continue;
    if (count > 0) {
      blockStart_ = 0;
      blockEnd_ = static_cast<std::size_t>(count);
      return 1;
    }
    if (count == 0) {
      Fail(0);
      return 0;
    }
    break;
  }
  Fail(connection.LastError());
  return -1;
}

int TunnelConnection::ReadLine(std::string& line, std::size_t maximum) {
  line.clear();
  while (line.size() < maximum) {
    char byte = 0;
    if (ReadByte(byte) != 1) return kLineEnded;
    if (byte == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return kLineRead;
    }
    line.push_back(byte);
  }
  return kLineTooLong;
}

Result TunnelConnection::Write(std::string_view text) {
  const std::shared_ptr<TcpConnection> connection = Current();
  const bool sent =
      connection && connection->SendAll(reinterpret_cast<const std::uint8_t*>(text.data()),
                                        static_cast<int>(text.size()));
  if (!sent) {
    Fail(connection ? connection->LastError() : ENOTCONN);
    return E_SOCKET_SEND;
  }
  return S_OK;
}

}  // namespace orv
