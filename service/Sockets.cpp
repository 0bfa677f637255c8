#include "service/Sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "service/SocketIo.h"

namespace orv::service {
namespace {

constexpr int kBacklog = 512;

sockaddr_in ToSockaddr(const Endpoint& where) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(where.port);
  ::inet_pton(AF_INET, where.host.c_str(), &address.sin_addr);
  return address;
}

Endpoint FromSockaddr(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof(text));
  return Endpoint{text, ntohs(address.sin_port)};
}

}  // namespace

Result Listen(const Endpoint& where, UniqueFd& out, Endpoint& bound, std::string& error) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  const int on = 1;
  const sockaddr_in address = ToSockaddr(where);
  // The chain stops at the first call that fails, so none runs on a bad descriptor. SO_REUSEADDR
  // only helps when set before bind.
  if (!fd.Valid() || ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0 ||
      ::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(fd.Get(), kBacklog) != 0) {
    error = "cannot listen on " + where.Text() + ": " + std::strerror(errno);
    return E_FAIL;
  }
  // With port 0 the kernel picks the port during bind, so it has to be asked for afterwards.
  sockaddr_in actual{};
  socklen_t length = sizeof(actual);
  if (::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&actual), &length) != 0) {
    error = "cannot read the bound address of " + where.Text() + ": " + std::strerror(errno);
    return E_FAIL;
  }
  // Both outputs are written only here, so a failure leaves them as they were.
  bound = FromSockaddr(actual);
  out = std::move(fd);
  return S_OK;
}

UniqueFd AcceptOne(int listener, std::string& peer) {
  sockaddr_in address{};
  socklen_t length = sizeof(address);
  // On Linux an accepted socket does not inherit O_NONBLOCK from the listener, so the flags are
  // given again.
  UniqueFd fd(::accept4(listener, reinterpret_cast<sockaddr*>(&address), &length,
                        SOCK_NONBLOCK | SOCK_CLOEXEC));
  if (fd.Valid()) peer = FromSockaddr(address).Text();
  return fd;
}

Result ConnectTo(const Endpoint& where, const StopSignal& stop, std::int64_t deadlineMs,
                 UniqueFd& out) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) return E_FAIL;
  const sockaddr_in address = ToSockaddr(where);
  if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    if (errno != EINPROGRESS) return E_FAIL;
    if (WaitReady(fd.Get(), POLLOUT, stop, deadlineMs) != IoStatus::kOk) return E_FAIL;
    int failure = 0;
    socklen_t length = sizeof(failure);
    if (::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &failure, &length) != 0 || failure != 0) {
      return E_FAIL;
    }
  }
  out = std::move(fd);
  return S_OK;
}

}  // namespace orv::service
