/*
 * Checks a mail address by byte range and character positions, and strips spaces from text. The
 * check accepts 0x20, so a caller that wants none calls WithoutSpaces first.
 */
#include "app/MailAddressRule.h"

#include <algorithm>

namespace orv {

bool IsValidMailAddress(std::string_view utf8) {
  if (utf8.size() > kMailAddressLimit) return false;
  const bool printable = std::all_of(utf8.begin(), utf8.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte <= 0x7F;
  });
  if (!printable || std::count(utf8.begin(), utf8.end(), '@') != 1) return false;
  const std::size_t at = utf8.find('@');
  if (at == 0 || at + 1 == utf8.size()) return false;
  const std::string_view domain = utf8.substr(at + 1);
  // A "." that is not the last character: the first one is the best candidate.
  const std::size_t dot = domain.find('.');
  return dot != std::string_view::npos && dot + 1 < domain.size();
}

std::string WithoutSpaces(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (char c : text) {
    if (c != ' ') kept.push_back(c);
  }
  return kept;
}

}  // namespace orv
