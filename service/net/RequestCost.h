// How much memory answering a request body may take beyond the body
// itself, read from the container's part headers before anything is
// decoded: the reader's copy of the body, the decoded parts (bounded by the
// container reader's limit and by what deflate can expand to) and the
// parsed document, whose nodes cost far more than their text.
#pragma once

#include <cstddef>
#include <string_view>

namespace orv::service {

// Bytes of memory, at most, that parsing `body` and answering it holds.
std::size_t DecodingCost(std::string_view body);

}  // namespace orv::service
