#pragma once

#include <cstddef>
#include <string_view>

namespace orv::test {

// How often `needle` appears in `text` (overlapping ones counted), as tests
// count log lines.
inline int Occurrences(std::string_view text, std::string_view needle) {
  int count = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace orv::test
