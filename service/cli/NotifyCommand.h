// `orvantide-service notify NAME KEYWORD`: tells a user that something
// changed. Works while `serve` runs on the same data directory: the keyword
// becomes pending for the user's next Noop and reaches the user's open
// tunnels within a fraction of a second.
#pragma once

#include <string>
#include <vector>

#include "service/cli/Console.h"

namespace orv::service {

int RunNotify(const std::vector<std::string>& args, Console& console);

}  // namespace orv::service
