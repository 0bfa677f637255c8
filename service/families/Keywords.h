// The change keywords the service sends on the push tunnel and in the
// answer to Noop: "MESSAGE", "ACCOUNT", "CONFIGURATION", "FILTER",
// "ACCOUNTSTATUS", "RSS", "NEWSFLASH", "ERROR", "DESTROY".
#pragma once

#include <string>
#include <string_view>

namespace orv::service {

// The keywords with which the families' changes reach the client.
inline constexpr char kAccountKeyword[] = "ACCOUNT";
inline constexpr char kAccountStatusKeyword[] = "ACCOUNTSTATUS";
inline constexpr char kConfigurationKeyword[] = "CONFIGURATION";
inline constexpr char kFilterKeyword[] = "FILTER";
inline constexpr char kRssKeyword[] = "RSS";
inline constexpr char kNewsFlashKeyword[] = "NEWSFLASH";

// Whether `text` names a keyword, ignoring case; `out` gets its upper-case
// form.
[[nodiscard]] bool CanonicalKeyword(std::string_view text, std::string& out);
// The keywords separated by ", ", for help and error texts.
std::string KeywordList();

}  // namespace orv::service
