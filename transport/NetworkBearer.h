// The network bearer. On a handset these bring up the operator connection
// of the chosen kind (CMNET direct, CMWAP through the WAP gateway) and hang
// up dial-up connections; on Linux the network is the system's, so
// EnsureNetwork only keeps its bookkeeping and log lines and
// HangUpDialConnections has nothing to hang up.
#pragma once

#include "platform/ResultCodes.h"

namespace orv {

// Called before every connection of the session with the connect type
// (0 CMNET, 1 CMWAP). When the type differs from the last call's, dial-up
// connections are hung up and the caller pauses 500 ms (on the clock).
// Logs "Using CMWAP." or "Using CMNET.". Returns 0.
Result EnsureNetwork(int connectType);

// Called when the session disconnects and when the connect type changes.
// Returns 0.
Result HangUpDialConnections();

}  // namespace orv
