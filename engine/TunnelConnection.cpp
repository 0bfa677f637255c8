#include "engine/TunnelConnection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "base/Log.h"

namespace orv {
namespace {

bool MakeBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

TunnelConnection::~TunnelConnection() { Close(); }

Result TunnelConnection::Open(const std::string& address, int port) {
  Close();
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(static_cast<std::uint16_t>(port));
  if (port <= 0 || port > 65535 || ::inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1) {
    Fail(EINVAL);
    return E_SOCKET_CONN;
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    Fail(errno);
    return E_SOCKET_CONN;
  }
  if (!StartConnect(fd, target)) {
    ::close(fd);
    logNumber("不能连接到服务器。", E_SOCKET_CONN);
    return E_SOCKET_CONN;
  }
  if (!WaitConnected(fd) || !MakeBlocking(fd)) {
    Close();
    logNumber("不能连接到服务器。", E_SOCKET_CONN);
    return E_SOCKET_CONN;
  }
  return S_OK;
}

bool TunnelConnection::StartConnect(int fd, const sockaddr_in& target) {
  // Started under the lock, so that a Shutdown or Cancel either comes
  // before (and is seen here) or finds the socket and wakes the wait.
  std::lock_guard<std::mutex> guard(mutex_);
  if (cancelled_) {
    lastError_ = ECANCELED;
    return false;
  }
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0 &&
      errno != EINPROGRESS) {
    lastError_ = errno;
    return false;
  }
  fd_ = fd;
  shut_ = false;
  return true;
}

bool TunnelConnection::WaitConnected(int fd) {
  pollfd wait{fd, POLLOUT, 0};
  int ready;
  do {
    ready = ::poll(&wait, 1, -1);
  } while (ready < 0 && errno == EINTR);
  int error = 0;
  socklen_t length = sizeof(error);
  if (ready < 0) {
    error = errno;
  } else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
    error = errno;
  }
  std::lock_guard<std::mutex> guard(mutex_);
  // A Shutdown while connecting ends the attempt even if it got through.
  if (error == 0 && (cancelled_ || shut_)) error = ECANCELED;
  if (error != 0) {
    lastError_ = error;
    return false;
  }
  valid_ = true;
  return true;
}

void TunnelConnection::Close() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  valid_ = false;
}

bool TunnelConnection::Shutdown() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (fd_ < 0) return false;
  // The descriptor stays open until the tunnel thread closes it, so it can
  // never be reused under a read that is still running.
  ::shutdown(fd_, SHUT_RDWR);
  shut_ = true;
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

void TunnelConnection::Fail(int error) {
  std::lock_guard<std::mutex> guard(mutex_);
  lastError_ = error;
  valid_ = false;
}

int TunnelConnection::ReadByte(char& byte) {
  if (fd_ < 0) {
    Fail(ENOTCONN);
    return -1;
  }
  ssize_t got;
  do {
    got = ::recv(fd_, &byte, 1, 0);
  } while (got < 0 && errno == EINTR);
  if (got == 1) return 1;
  Fail(got == 0 ? 0 : errno);
  return got == 0 ? 0 : -1;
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
  while (!text.empty()) {
    const ssize_t sent = fd_ < 0 ? -1 : ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) {
      Fail(fd_ < 0 ? ENOTCONN : errno);
      return E_SOCKET_SEND;
    }
    text.remove_prefix(static_cast<std::size_t>(sent));
  }
  return S_OK;
}

}  // namespace orv
