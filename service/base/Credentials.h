// The names the service looks users up by. A new user name and a new
// password keep the client's rules (base/CredentialRules.h) at
// registration, the password change and `user add`; a lookup also takes the
// wider names that older data directories may hold.
#pragma once

#include <string_view>

namespace orv::service {

constexpr std::size_t kMaxUserNameBytes = 64;

// 1 to 64 bytes, no control characters.
bool ValidUserName(std::string_view name);
bool HasControlCharacter(std::string_view text);

// What a command says of a new name or password that the rules refuse.
constexpr const char* kUserNameRule = "a user name has 6 to 16 letters A-Z or a-z, digits or \"_\"";
constexpr const char* kPasswordRule =
    "a password has 6 to 16 characters from \"!\" to \"~\": no spaces, no other characters";

}  // namespace orv::service
