// `orvantide-service reports list|show`: the error reports clients
// uploaded, shown whole.
#pragma once

#include <string>
#include <vector>

#include "service/cli/Console.h"

namespace orv::service {

int RunReports(const std::vector<std::string>& args, Console& console);

}  // namespace orv::service
