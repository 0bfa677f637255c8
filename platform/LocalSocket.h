// Local (Unix) stream sockets between the programs of one user: the
// address of a socket file, a whole send, and the check that the peer runs
// as this user.
#pragma once

#include <sys/un.h>

#include <string>
#include <string_view>

namespace orv {

// Fills `address` for the socket file `path`; false when the path does not
// fit into a socket address.
[[nodiscard]] bool LocalSocketAddress(const std::string& path, sockaddr_un& address);
// Sends all of `bytes` (no SIGPIPE); false when the peer went away.
[[nodiscard]] bool SendAll(int fd, std::string_view bytes);
// True when the process at the other end of `connection` runs as this user.
bool PeerIsThisUser(int connection);

}  // namespace orv
