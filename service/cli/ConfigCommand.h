// `orvantide-service config show|set USER`: a user's sync settings. A
// change wakes the user's tunnels with "CONFIGURATION".
#pragma once

#include <string>
#include <vector>

#include "service/cli/Console.h"

namespace orv::service {

int RunConfig(const std::vector<std::string>& args, Console& console);

}  // namespace orv::service
