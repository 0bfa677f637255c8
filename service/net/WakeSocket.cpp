#include "service/net/WakeSocket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "service/store/Store.h"
#include "service/store/WakeUp.h"

namespace orv::service {
WakeSocket::~WakeSocket() { Close(); }

Result WakeSocket::Start(const std::string& dataDir, std::function<void()> woken,
                         std::string& error) {
  sockaddr_un address;
  UniqueFd directory;
  UniqueFd fd = WakeSocketFd();
  path_ = WithSlash(dataDir) + kWakeSocketName;
  if (!fd.Valid() || !WakeAddress(dataDir, address, directory)) {
    error = "cannot make the wake-up socket " + path_;
    path_.clear();
    return E_FAIL;
  }
  const auto* where = reinterpret_cast<const sockaddr*>(&address);
  int bound = ::bind(fd.Get(), where, sizeof(address));
  if (bound != 0 && errno == EADDRINUSE) {
    // A socket file is left there: from a `serve` that still runs, or from
    // one that ended without removing it.
    UniqueFd probe = WakeSocketFd();
    if (probe.Valid() && ::connect(probe.Get(), where, sizeof(address)) == 0) {
      error = "another serve is running with the data directory " + dataDir;
      path_.clear();
      return E_FAIL;
    }
    ::unlink(address.sun_path);
    bound = ::bind(fd.Get(), where, sizeof(address));
  }
  if (bound != 0) {
    error = "cannot bind the wake-up socket " + path_ + ": " + std::strerror(errno);
    path_.clear();
    return E_FAIL;
  }
  ::chmod(address.sun_path, 0600);
  boost::system::error_code failed;
  socket_.assign(fd.Get(), failed);
  if (failed) {
    error = "cannot watch the wake-up socket " + path_ + ": " + failed.message();
    ::unlink(path_.c_str());
    path_.clear();
    return E_FAIL;
  }
  fd.Release();
  woken_ = std::move(woken);
  loop_.Post([this] { Wait(); });
  return S_OK;
}

void WakeSocket::Wait() {
  if (!socket_.is_open()) return;
  socket_.async_wait(Socket::wait_read, [this](const boost::system::error_code& error) {
    if (error) return;
    char sink[64];
    while (::recv(socket_.native_handle(), sink, sizeof(sink), MSG_DONTWAIT) >= 0) {
    }
    woken_();
    Wait();
  });
}

void WakeSocket::Close() {
  boost::system::error_code ignored;
  socket_.close(ignored);
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

}  // namespace orv::service
