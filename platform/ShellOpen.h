// Opening a web address in the user's browser through xdg-open.
#pragma once

#include <string>

namespace orv {

// Starts `xdg-open url` without a shell and without waiting for the browser;
// the started process is reaped. Returns false for an address that
// IsWebUrl (platform/UrlText.h) refuses and when xdg-open could not be
// started.
[[nodiscard]] bool OpenUrl(const std::string& url);

}  // namespace orv
