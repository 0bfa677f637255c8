// Wall-clock time of the service in Unix milliseconds, read through the
// process clock so that tests can move it. Stored times (session use,
// tickets) are in this unit, so they stay meaningful across restarts.
#pragma once

#include <cstdint>

#include "platform/Clock.h"
#include "platform/Time.h"

namespace orv::service {

inline std::int64_t UtcNowMs() { return UnixMsFromFileTime(Clock().UtcNow()); }

}  // namespace orv::service
