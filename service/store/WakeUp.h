// How a process that records a notice (the command line's `notify`, or any
// command that changes what a user must be told) wakes a running `serve` at
// once: a datagram to the socket "serve.sock" in the data directory. The
// datagram carries nothing; the database stays the one record, so a
// wake-up that finds no `serve` loses nothing.
#pragma once

#include <sys/un.h>

#include <string>

#include "service/base/UniqueFd.h"

namespace orv::service {

constexpr const char* kWakeSocketName = "serve.sock";

// Sends one wake-up to the `serve` of `dataDir`, if one runs. Never blocks.
void SendWakeUp(const std::string& dataDir);

// The socket address for `dataDir`. A directory whose path is too long for
// a socket address is reached through its descriptor in /proc, which
// `directory` then holds open.
[[nodiscard]] bool WakeAddress(const std::string& dataDir, sockaddr_un& address,
                               UniqueFd& directory);
// A non-blocking datagram socket for wake-ups.
UniqueFd WakeSocketFd();

}  // namespace orv::service
