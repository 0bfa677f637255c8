// What the service accepts as a user name and a password, the same for
// Register, the password change and the command line.
#pragma once

#include <string_view>

namespace orv::service {

constexpr std::size_t kMaxUserNameBytes = 64;
constexpr std::size_t kMaxPasswordBytes = 128;

// 1 to 64 bytes, no control characters.
bool ValidUserName(std::string_view name);
// 1 to 128 bytes.
bool ValidPassword(std::string_view password);
bool HasControlCharacter(std::string_view text);

}  // namespace orv::service
