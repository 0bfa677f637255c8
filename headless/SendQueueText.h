// The line orvantided writes when the mail waiting to be sent changes: how
// many mails wait and why.
#pragma once

#include <string>

#include "mailstore/SendQueue.h"

namespace orv {

std::string DescribeSendQueue(const SendQueueState& state);

}  // namespace orv
