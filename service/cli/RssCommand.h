// `orvantide-service rss list|add-category|add-feed|remove|limit`: the RSS
// catalogue the service offers and how many feeds a user may subscribe.
// A change of the catalogue wakes every user's tunnels with "RSS" (the
// owner's alone for a user's own feed).
#pragma once

#include <string>
#include <vector>

#include "service/cli/Console.h"

namespace orv::service {

int RunRss(const std::vector<std::string>& args, Console& console);

}  // namespace orv::service
