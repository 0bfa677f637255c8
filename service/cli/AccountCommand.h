// `orvantide-service account add|change|remove|list|providers`: a user's
// mailbox accounts. Every change wakes the user's tunnels with "ACCOUNT"
// ("ACCOUNTSTATUS" when only the status changed). The mailbox password is
// read from standard input or asked for, never taken from the command
// line, and never printed.
#pragma once

#include <string>
#include <vector>

#include "service/cli/Console.h"

namespace orv::service {

int RunAccount(const std::vector<std::string>& args, Console& console);

}  // namespace orv::service
