// Copies bytes both ways between two connections until both directions
// have ended, one side fails, the stop signal is raised, or (when `idleMs`
// is not kNoDeadline) nothing has moved for `idleMs`. The end of one
// direction is passed on as a half-close.
#pragma once

#include <cstdint>
#include <string>

#include "service/SocketIo.h"
#include "service/StopSignal.h"
#include "service/UniqueFd.h"

namespace orv::service {

// `toUpstream` is sent to `upstream` first (bytes already read from the
// client). Returns how the relay ended (kClosed: both sides finished).
IoStatus RelayBoth(UniqueFd& client, UniqueFd& upstream, std::string toUpstream,
                   const StopSignal& stop, std::int64_t idleMs);

}  // namespace orv::service
