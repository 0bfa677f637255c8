// Bounds on what the network may make the client hold. A response that
// exceeds one of them is unreadable (E_WRONG_RESPONSE), never a reason to
// allocate without limit.
#pragma once

#include <cstdint>

namespace orv {

// Largest response body (HTTP Content-Length) that is collected.
constexpr std::int64_t kMaxBodyBytes = 64LL * 1024 * 1024;
// Largest request body that is sent; a larger request is refused before
// any of it is read or sent.
constexpr std::int64_t kMaxRequestBodyBytes = 64LL * 1024 * 1024;
// Largest amount of decoded data (document and parts, after inflating) that
// one container may yield.
constexpr std::int64_t kMaxDecodedBytes = 64LL * 1024 * 1024;
// Largest number of parts in one container.
constexpr std::uint32_t kMaxPartCount = 10000;
// The budget of a response document (part 0): its size, its elements, the
// attributes of one element and the nesting depth (DocumentBudget.h).
constexpr std::int64_t kMaxDocumentBytes = 16LL * 1024 * 1024;
constexpr std::int64_t kMaxDocumentElements = 200000;
constexpr int kMaxAttributesPerElement = 64;
constexpr int kMaxDocumentDepth = 64;
// Largest HTTP response header (status line and header lines with the blank
// line) that is collected while waiting for the blank line.
constexpr int kMaxResponseHeaderBytes = 16 * 1024;

}  // namespace orv
