// The command line of orvantide-service: serve, user, notify, upgrade and the
// families' account, config, filter, reports, rss and newsflash.
#pragma once

#include <string>
#include <vector>

#include "service/cli/Console.h"

namespace orv::service {

// Runs the command named by `args` (the words after the program name) and
// returns the exit code: 0 success, 1 failure, 2 a wrong command line.
int RunCommandLine(const std::vector<std::string>& args, Console& console);

}  // namespace orv::service
