#include "service/net/Sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace orv::service {
namespace {

// Room for a burst of connections while the loop is busy elsewhere.
constexpr int kBacklog = SOMAXCONN;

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
  if (!fd.Valid() || ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0 ||
      ::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(fd.Get(), kBacklog) != 0) {
    error = "cannot listen on " + where.Text() + ": " + std::strerror(errno);
    return E_FAIL;
  }
  sockaddr_in actual{};
  socklen_t length = sizeof(actual);
  if (::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&actual), &length) != 0) {
    error = "cannot read the bound address of " + where.Text() + ": " + std::strerror(errno);
    return E_FAIL;
  }
  bound = FromSockaddr(actual);
  out = std::move(fd);
  return S_OK;
}

UniqueFd AcceptOne(int listener, std::string& peer) {
  sockaddr_in address{};
  socklen_t length = sizeof(address);
  UniqueFd fd(::accept4(listener, reinterpret_cast<sockaddr*>(&address), &length,
                        SOCK_NONBLOCK | SOCK_CLOEXEC));
  if (fd.Valid()) peer = FromSockaddr(address).Text();
  return fd;
}

}  // namespace orv::service
