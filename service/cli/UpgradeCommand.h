// `orvantide-service upgrade set|clear|show`: the client upgrade that the
// service announces in its answer to Profile. Takes effect at once, also
// while `serve` runs.
#pragma once

#include <string>
#include <vector>

#include "service/cli/Console.h"

namespace orv::service {

int RunUpgrade(const std::vector<std::string>& args, Console& console);

// An upgrade address must be an http or https URL without blanks or
// control characters: the client hands it to the platform's browser.
bool ValidUpgradeUrl(const std::string& url);

}  // namespace orv::service
