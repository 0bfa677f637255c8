// Opening a web address in the user's browser through xdg-open.
#pragma once

#include <string>

namespace orv {

// True for an http:// or https:// address (scheme in any case) with
// something after the scheme and without spaces or control characters.
bool IsWebUrl(const std::string& url);

// Starts `xdg-open url` without a shell and without waiting for the browser;
// the started process is reaped. Returns false for an address that
// IsWebUrl refuses and when xdg-open could not be started.
bool OpenUrl(const std::string& url);

}  // namespace orv
