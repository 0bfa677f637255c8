/*
 * Turns a password into text and back, using an alphabet that the build supplies. The alphabet is
 * checked during compilation and then inverted into a lookup table, so encoder and decoder cannot
 * disagree. Encoding takes three bytes at a time and gives four characters; decoding first reduces
 * the text to six-bit values and then joins them into bytes. Text is readable only by a build with
 * the same alphabet, so changing it makes stored passwords decode wrongly. Nothing is modified at
 * run time, so calls need no lock.
 */
#include "config/PasswordCodec.h"

#include <array>
#include <cstdint>

#ifndef ORV_PASSWORD_ALPHABET
#error "ORV_PASSWORD_ALPHABET must be defined by the build (config/CMakeLists.txt)"
#endif

namespace orv {
namespace {

constexpr std::string_view kAlphabet = ORV_PASSWORD_ALPHABET;
constexpr char kPadding = '=';

constexpr bool IsValidAlphabet(std::string_view alphabet) {
  if (alphabet.size() != 64) return false;
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    const char c = alphabet[i];
    // Padding is barred because SixBitValues stops at it, which would cut off any text using it as
    // a digit.
    if (c <= ' ' || c > '~' || c == kPadding) return false;
    for (std::size_t j = i + 1; j < alphabet.size(); ++j) {
      // A repeated character would stand for two values, and the decoder could not tell which was
      // meant.
      if (alphabet[j] == c) return false;
    }
  }
  return true;
}
static_assert(IsValidAlphabet(kAlphabet),
              "ORV_PASSWORD_ALPHABET must be 64 distinct printable ASCII characters, none of "
              "them '=' or a space");

// Position of each character in the alphabet, or -1.
constexpr std::array<std::int8_t, 256> MakePositions() {
  std::array<std::int8_t, 256> positions{};
  // The array starts as zeros, and 0 is a real position, so unused characters need a different
  // mark.
  positions.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    positions[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  }
  return positions;
}
constexpr std::array<std::int8_t, 256> kPositions = MakePositions();

// The six-bit values of `text` up to its first padding character; every
// other character outside the alphabet (line breaks among them) is skipped.
std::string SixBitValues(std::string_view text) {
  std::string values;
  values.reserve(text.size());
  for (const char c : text) {
    if (c == kPadding) break;
    const std::int8_t position = kPositions[static_cast<unsigned char>(c)];
    if (position >= 0) values.push_back(static_cast<char>(position));
  }
  return values;
}

}  // namespace

std::string EncodePassword(std::string_view password) {
  std::string text;
  // Four characters for each group begun: 4 bytes give (4 + 2) / 3 * 4 = 8.
  text.reserve((password.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < password.size(); i += 3) {
    const std::size_t left = password.size() - i;
    const unsigned b0 = static_cast<unsigned char>(password[i]);
    const unsigned b1 = left > 1 ? static_cast<unsigned char>(password[i + 1]) : 0;
    const unsigned b2 = left > 2 ? static_cast<unsigned char>(password[i + 2]) : 0;
    // The bytes 77, 97, 110 give positions 19, 22, 5, 46. A lone byte 65 gives 16 and 16, followed
    // by two padding characters.
    text.push_back(kAlphabet[b0 >> 2]);
    text.push_back(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]);
    text.push_back(left > 1 ? kAlphabet[((b1 & 15) << 2) | (b2 >> 6)] : kPadding);
    text.push_back(left > 2 ? kAlphabet[b2 & 63] : kPadding);
  }
  return text;
}

std::string DecodePassword(std::string_view text) {
  const std::string values = SixBitValues(text);
  std::string password;
  password.reserve(values.size() / 4 * 3 + 2);
  std::size_t i = 0;
  for (; i + 4 <= values.size(); i += 4) {
    // Four values fill 24 bits: 19, 22, 5, 46 join to 0x4D616E, the bytes 77, 97, 110.
    const std::uint32_t group = (std::uint32_t(values[i]) << 18) |
                                (std::uint32_t(values[i + 1]) << 12) |
                                (std::uint32_t(values[i + 2]) << 6) | std::uint32_t(values[i + 3]);
    password.push_back(static_cast<char>(group >> 16));
    password.push_back(static_cast<char>((group >> 8) & 0xFF));
    password.push_back(static_cast<char>(group & 0xFF));
  }
  const std::size_t rest = values.size() - i;
  // A single left-over value holds only six bits, too few for a byte, and is dropped. Two values
  // 16 and 16 give 64 | 1 = 65.
  if (rest >= 2) {
    password.push_back(static_cast<char>((values[i] << 2) | (values[i + 1] >> 4)));
  }
  if (rest == 3) {
    password.push_back(static_cast<char>(((values[i + 1] & 15) << 4) | (values[i + 2] >> 2)));
  }
  // The stored form ends the password at its first zero byte.
  const auto zero = password.find('\0');
  if (zero != std::string::npos) password.resize(zero);
  return password;
}

}  // namespace orv
