// The user-name and password rules of the registration and the login, on
// the UTF-8 form of what was typed: the screens and the set-up without a
// window check with them before anything is sent, and the service refuses
// at registration, a password change and `user add` what they refuse.
#pragma once

#include <string_view>

namespace orv {

// Each text field takes at most this many characters.
constexpr int kCredentialFieldLimit = 16;

// 6 to 16 bytes, each a letter A-Z or a-z, a digit or "_".
bool IsValidUserName(std::string_view utf8);
// 6 to 16 bytes, each from 0x21 to 0x7F: no spaces, control characters or
// non-ASCII characters.
bool IsValidPassword(std::string_view utf8);

// The first failing check, in the screens' order.
enum class CredentialFault {
  kNone,
  kUserNameEmpty,
  kUserNameFormat,
  kPasswordEmpty,
  kPasswordFormat,
  kConfirmation,  // empty, or different from the password
};

// `confirmation` null: the login screen, which has none.
CredentialFault CheckCredentials(std::string_view userName, std::string_view password,
                                 const std::string_view* confirmation);

}  // namespace orv
