// Closing a connection after an answer without losing the answer: when
// unread request bytes are still queued, a plain close() resets the
// connection and the client may never see what was sent.
#pragma once

#include <cstdint>

#include "service/StopSignal.h"
#include "service/UniqueFd.h"

namespace orv::service {

// Shuts the sending side, then reads and drops what the peer still sends
// (at most 256 KiB, for at most `limitMs`) until it closes, then closes.
void CloseAfterAnswer(UniqueFd connection, const StopSignal& stop, std::int64_t limitMs);

}  // namespace orv::service
