// Byte-level work on UTF-8 text: where a piece of text may be cut without
// splitting a character, and UTF-16LE text as UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orv {

// The length of `text` without a character that is cut off at its end (a
// lead byte that announces more continuation bytes than follow). Bytes that
// are not UTF-8 count as whole characters, so only the tail is ever left out.
std::size_t CompleteUtf8Length(std::string_view text);

// The largest n <= maxBytes such that text[0, n) does not end inside a
// character (continuation bytes never start the rest).
std::size_t Utf8CutBefore(std::string_view text, std::size_t maxBytes);

// Replaces each byte that does not belong to a well-formed UTF-8 character,
// and each NUL, by `substitute` (an ASCII character), one byte for one: the
// text becomes valid UTF-8 without NULs and keeps its length, so byte
// positions counted in it stay right.
void ReplaceMalformedUtf8(std::string& text, char substitute);

// UTF-16LE bytes as UTF-8. `used` receives how many bytes were converted:
// an odd last byte and a high surrogate at the very end are left for the
// piece that completes them. An unpaired surrogate elsewhere becomes U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes, std::size_t& used);

}  // namespace orv
