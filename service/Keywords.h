// The change keywords the service sends on the push tunnel and in the
// answer to Noop: "MESSAGE", "ACCOUNT", "CONFIGURATION", "FILTER",
// "ACCOUNTSTATUS", "RSS", "NEWSFLASH", "ERROR", "DESTROY".
#pragma once

#include <string>
#include <string_view>

namespace orv::service {

// Whether `text` names a keyword, ignoring case; `out` gets its upper-case
// form.
bool CanonicalKeyword(std::string_view text, std::string& out);
// The keywords separated by ", ", for help and error texts.
std::string KeywordList();

}  // namespace orv::service
