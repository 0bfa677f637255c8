// Plain TCP helpers over POSIX sockets. Every socket they hand out is
// non-blocking and close-on-exec.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ResultCodes.h"
#include "service/base/Endpoint.h"
#include "service/base/UniqueFd.h"

namespace orv::service {

// Binds and listens on `where`; `bound` receives the address actually bound
// (the ephemeral port when `where.port` is 0). E_FAIL with `error` set when
// the address cannot be bound.
Result Listen(const Endpoint& where, UniqueFd& out, Endpoint& bound, std::string& error);

// Takes one waiting connection. Returns an invalid descriptor when none is
// waiting or accepting failed; `peer` names the remote end ("127.0.0.1:5555").
UniqueFd AcceptOne(int listener, std::string& peer);

}  // namespace orv::service
