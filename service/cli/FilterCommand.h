// `orvantide-service filter add|remove|list USER`: a user's sender filters.
// A change wakes the user's tunnels with "FILTER".
#pragma once

#include <string>
#include <vector>

#include "service/cli/Console.h"

namespace orv::service {

int RunFilter(const std::vector<std::string>& args, Console& console);

}  // namespace orv::service
