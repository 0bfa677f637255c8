// `orvantide-service serve`: runs the service until SIGINT or SIGTERM.
#pragma once

#include <string>
#include <vector>

#include "service/base/ServiceOptions.h"
#include "service/cli/Console.h"

namespace orv::service {

// Fills `options` from the arguments after "serve". kExitOk, or the exit
// code after an error message; `help` is set when --help was asked for
// (the text has been printed).
int ParseServeOptions(const std::vector<std::string>& args, Console& console,
                      ServiceOptions& options, bool& help);

int RunServe(const std::vector<std::string>& args, Console& console);

}  // namespace orv::service
