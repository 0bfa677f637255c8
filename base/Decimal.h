// Reading decimal numbers from text: the lenient reading of numbers in the
// service's answers and the strict reading of numbers in our own files.
#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace orv {

// The usual decimal conversion, as C's atoi reads: optional blanks and
// sign, then the leading digits; anything else ends the number, and no
// digits give 0. Values beyond 32 bits are clamped.
std::int32_t ParseDecimal(std::string_view text);

// The whole text, blanks (space, tab, CR, LF) around it allowed, as a
// decimal number of type T. False, with `value` unchanged, when the text is
// empty, is not a number or lies outside T's range.
template <class T>
[[nodiscard]] bool ParseWholeDecimal(std::string_view text, T& value) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  T parsed{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  value = parsed;
  return true;
}

}  // namespace orv
