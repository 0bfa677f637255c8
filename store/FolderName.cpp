/*
 * Checks a folder name one UTF-8 sequence at a time and stops at the first byte that is not
 * allowed. The 255 limit counts bytes, not characters.
 */
#include "store/FolderName.h"

namespace orv {
namespace {

// Length of the UTF-8 sequence that starts at `text[at]`, 0 when invalid.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
  // A sequence cut off by the end is invalid: lead byte 0xE4 with one byte after it returns 0.
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) >> 6) != 0x2) return 0;
  }
  return length;
}

}  // namespace

bool IsValidFolderName(std::string_view name) {
  if (name.empty() || name.size() > kMaxFolderNameBytes) return false;
  for (std::size_t at = 0; at < name.size();) {
    const auto c = static_cast<unsigned char>(name[at]);
    // Testing sequence starts is enough, since Utf8SequenceLength accepts no ASCII byte inside a
    // longer sequence.
    if (c < 0x20 || c == 0x7F || c == '/' || c == '.') return false;
    const std::size_t length = Utf8SequenceLength(name, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace orv
