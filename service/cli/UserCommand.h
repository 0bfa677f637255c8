// `orvantide-service user add|passwd|list|disable|enable`: the users of a
// data directory. Passwords are stored only as salted hashes.
#pragma once

#include <string>
#include <vector>

#include "service/cli/Console.h"

namespace orv::service {

int RunUser(const std::vector<std::string>& args, Console& console);

}  // namespace orv::service
