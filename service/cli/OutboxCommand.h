// `orvantide-service outbox list`: the mail users sent to addresses outside
// the service while `serve` had no --sendmail program, oldest first.
#pragma once

#include <string>
#include <vector>

#include "service/cli/Console.h"

namespace orv::service {

int RunOutbox(const std::vector<std::string>& args, Console& console);

}  // namespace orv::service
