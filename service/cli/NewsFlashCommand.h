// `orvantide-service newsflash show|set USER`: a user's news-flash
// subscription. A change wakes the user's tunnels with "NEWSFLASH".
#pragma once

#include <string>
#include <vector>

#include "service/cli/Console.h"

namespace orv::service {

int RunNewsFlash(const std::vector<std::string>& args, Console& console);

}  // namespace orv::service
