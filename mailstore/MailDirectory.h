// Where the client's message stores live: the site's mail directory
// ("mail/" by default) resolved against the program directory.
#pragma once

#include <string>

#include "config/SiteSettings.h"

namespace orv {

// The mail directory, ending in "/": an absolute `site.maildir` as it is,
// one starting with "~/" below $HOME, any other below `programDirectory`
// (which ends in "/").
std::string MailDirectory(const std::string& programDirectory, const SiteSettings& site);

}  // namespace orv
