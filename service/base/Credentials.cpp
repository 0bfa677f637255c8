/*
 * Checks names byte by byte.
 */
#include "service/base/Credentials.h"

#include <algorithm>

namespace orv::service {

bool HasControlCharacter(std::string_view text) {
  // Without the cast, bytes from 0x80 up, as in UTF-8, could compare as negative and count as
  // control characters.
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

bool ValidUserName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxUserNameBytes && !HasControlCharacter(name);
}

}  // namespace orv::service
