#include "store/MimeType.h"

#include <algorithm>
#include <cctype>

namespace orv::mime {

bool IsMimeType(std::string_view type) {
  constexpr std::string_view kTokenMarks = "!#$&^_.+-";
  constexpr std::size_t kMaxTypeBytes = 127;
  const std::size_t slash = type.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == type.size() ||
      type.size() > kMaxTypeBytes || type.find('/', slash + 1) != std::string_view::npos) {
    return false;
  }
  return std::all_of(type.begin(), type.end(), [&](char c) {
    return c == '/' || std::isalnum(static_cast<unsigned char>(c)) ||
           kTokenMarks.find(c) != std::string_view::npos;
  });
}

}  // namespace orv::mime
