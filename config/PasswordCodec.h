// The reversible text form of the passwords stored in config.xml: base64
// over this build's own 64-character alphabet, "=" padding, no line breaks.
// Not encryption: it keeps passwords from being read at a glance; the file
// itself is readable by its owner only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orv {

// The longest password (in bytes) that the screens accept from the user; they
// refuse longer input with a message instead of cutting it. The stored form
// itself keeps a password of any length whole (the service may hand over
// longer mailbox passwords).
inline constexpr std::size_t kPasswordInputLimit = 93;

// Encodes every byte of `password`; the empty password gives the empty text.
std::string EncodePassword(std::string_view password);

// Decodes `text`. Characters outside the alphabet (line breaks included) are
// skipped; the text ends at the first "="; a trailing group of two or three
// characters gives one or two bytes. The password ends at its first zero
// byte. Any length is decoded whole.
std::string DecodePassword(std::string_view text);

}  // namespace orv
