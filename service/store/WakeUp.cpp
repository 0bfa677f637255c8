#include "service/store/WakeUp.h"

#include <fcntl.h>
#include <sys/socket.h>

#include <cstring>

#include "service/store/Store.h"

namespace orv::service {

bool WakeAddress(const std::string& dataDir, sockaddr_un& address, UniqueFd& directory) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  std::string path = WithSlash(dataDir) + kWakeSocketName;
  if (path.size() >= sizeof(address.sun_path)) {
    directory.Reset(::open(dataDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!directory.Valid()) return false;
    path = "/proc/self/fd/" + std::to_string(directory.Get()) + "/" + kWakeSocketName;
    if (path.size() >= sizeof(address.sun_path)) return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

UniqueFd WakeSocketFd() {
  return UniqueFd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

void SendWakeUp(const std::string& dataDir) {
  sockaddr_un address;
  UniqueFd directory;
  UniqueFd fd = WakeSocketFd();
  if (!fd.Valid() || !WakeAddress(dataDir, address, directory)) return;
  const char byte = 1;
  // No `serve` (ENOENT, ECONNREFUSED) or one with wake-ups still queued
  // (EAGAIN): either way there is nothing more to do.
  const ssize_t sent = ::sendto(fd.Get(), &byte, 1, MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  (void)sent;
}

}  // namespace orv::service
