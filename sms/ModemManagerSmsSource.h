// The SMS a modem keeps in its storage, copied into the SMS store through
// ModemManager: received ones into the Inbox, sent ones into Sent, stored
// unsent ones into Drafts; one being received or sent waits for the next
// copy. A machine without ModemManager or without a modem with messaging
// copies nothing, and one log line says so.
#pragma once

#include <cstddef>

#include "platform/ResultCodes.h"
#include "sms/ModemManagerSmsTransport.h"
#include "store/IMessageService.h"

namespace orv {

// Copies the messages of the first modem with messaging (lowest object
// path) that the SMS store does not hold yet (by digest), so that a repeat
// copies nothing twice. `added` counts them; `modemFound` tells whether
// there was such a modem. E_FAIL when the modem's list cannot be read or
// the store cannot be opened; S_OK without a modem.
Result CopyModemSms(const ModemManagerOptions& options, IMessageService& service, int biasMinutes,
                    std::size_t& added, bool& modemFound);

}  // namespace orv
