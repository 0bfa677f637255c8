// The rule every typed mail address meets before it is stored or sent (the
// account screens, the filter screens and the command line check with it).
#pragma once

#include <string>
#include <string_view>

namespace orv {

// At most this many bytes of UTF-8.
constexpr std::size_t kMailAddressLimit = 80;

// At most 80 bytes, each from 0x20 to 0x7F; at most one "@", neither the
// first nor the last character; the part after it holds a "." that is not
// its last character.
bool IsValidMailAddress(std::string_view utf8);
// `text` without its spaces.
std::string WithoutSpaces(std::string_view text);

}  // namespace orv
