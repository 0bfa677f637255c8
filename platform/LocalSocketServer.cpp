#include "platform/LocalSocketServer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/LocalSocket.h"

namespace orv {

Result LocalSocketServer::Open(const std::string& path, Serve serve,
                               std::unique_ptr<LocalSocketServer>& server) {
  sockaddr_un address;
  if (!LocalSocketAddress(path, address)) return E_INVALIDARG;
  ::unlink(path.c_str());
  const int listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int wakeFd = ::eventfd(0, EFD_CLOEXEC);
  // The socket's mode before bind becomes the file's: it is never open to
  // others, not even for a moment.
  const bool listening =
      listenFd >= 0 && wakeFd >= 0 && ::fchmod(listenFd, 0600) == 0 &&
      ::bind(listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
      ::chmod(path.c_str(), 0600) == 0 && ::listen(listenFd, 4) == 0;
  if (!listening) {
    if (listenFd >= 0) ::close(listenFd);
    if (wakeFd >= 0) ::close(wakeFd);
    ::unlink(path.c_str());
    return E_FAIL;
  }
  server.reset(new LocalSocketServer(listenFd, wakeFd, path, std::move(serve)));
  return S_OK;
}

LocalSocketServer::LocalSocketServer(int listenFd, int wakeFd, std::string path, Serve serve)
    : listenFd_(listenFd), wakeFd_(wakeFd), path_(std::move(path)), serve_(std::move(serve)) {
  thread_ = std::thread(&LocalSocketServer::Run, this);
}

LocalSocketServer::~LocalSocketServer() {
  const std::uint64_t one = 1;
  while (::write(wakeFd_, &one, sizeof(one)) < 0 && errno == EINTR) {
  }
  thread_.join();
  ::close(listenFd_);
  ::close(wakeFd_);
  ::unlink(path_.c_str());
}

void LocalSocketServer::Run() {
  for (;;) {
    pollfd entries[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    const int ready = ::poll(entries, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (entries[1].revents & POLLIN) != 0) return;
    const int connection = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    serve_(connection, wakeFd_);
    ::close(connection);
  }
}

}  // namespace orv
