#include "base/Utf8.h"

#include <cstdint>

namespace orv {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length a lead byte announces; 0 for a byte that cannot lead.
std::size_t AnnouncedLength(unsigned char byte) {
  if (byte < 0x80) return 1;
  if (byte >= 0xC2 && byte <= 0xDF) return 2;
  if (byte >= 0xE0 && byte <= 0xEF) return 3;
  if (byte >= 0xF0 && byte <= 0xF4) return 4;
  return 0;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The length of the well-formed character at `at` (no overlong form, no
// surrogate, nothing above U+10FFFF); 0 when the bytes there are not one.
std::size_t WellFormedLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const std::size_t length = AnnouncedLength(byte(0));
  if (length == 0 || at + length > text.size()) return 0;
  if (length == 1) return 1;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (byte(0) == 0xE0) low = 0xA0;
  if (byte(0) == 0xED) high = 0x9F;
  if (byte(0) == 0xF0) low = 0x90;
  if (byte(0) == 0xF4) high = 0x8F;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!IsContinuation(byte(i))) return 0;
  }
  return length;
}

}  // namespace

void ReplaceMalformedUtf8(std::string& text, char substitute) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = WellFormedLength(text, at);
    if (length == 0 || text[at] == '\0') {
      text[at] = substitute;
      ++at;
    } else {
      at += length;
    }
  }
}

std::size_t CompleteUtf8Length(std::string_view text) {
  // A character has at most four bytes, so only the last three can start
  // one that is cut off.
  const std::size_t size = text.size();
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(text[size - back]);
    if (IsContinuation(byte)) continue;
    const std::size_t announced = AnnouncedLength(byte);
    // Every byte after the lead must be a continuation byte for the cut-off
    // character to be one at all.
    return announced > back ? size - back : size;
  }
  return size;
}

std::size_t Utf8CutBefore(std::string_view text, std::size_t maxBytes) {
  if (maxBytes >= text.size()) return text.size();
  std::size_t cut = maxBytes;
  for (int back = 0; back < 3 && cut > 0 && IsContinuation(static_cast<unsigned char>(text[cut]));
       ++back) {
    --cut;
  }
  return IsContinuation(static_cast<unsigned char>(text[cut])) ? maxBytes : cut;
}

std::string Utf16LeToUtf8(std::string_view bytes, std::size_t& used) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  auto unit = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
  };
  std::size_t at = 0;
  while (at + 2 <= bytes.size()) {
    const std::uint32_t first = unit(at);
    if (first >= 0xD800 && first <= 0xDBFF) {
      if (at + 4 > bytes.size()) break;  // its partner is in the next piece
      const std::uint32_t second = unit(at + 2);
      if (second >= 0xDC00 && second <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
        at += 4;
        continue;
      }
      AppendUtf8(out, 0xFFFD);
    } else if (first >= 0xDC00 && first <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, first);
    }
    at += 2;
  }
  used = at;
  return out;
}

}  // namespace orv
