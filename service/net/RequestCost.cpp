#include "service/net/RequestCost.h"

#include <algorithm>
#include <cstdint>

#include "transport/Limits.h"

namespace orv::service {
namespace {

constexpr std::size_t kHeaderBytes = 14;
constexpr std::size_t kPartHeaderBytes = 10;
constexpr std::uint16_t kXmlPart = 1;
// deflate cannot expand by more than this factor.
constexpr std::uint64_t kMaxInflation = 1032;
// A parsed element, attribute or text node, with its share of the parser's
// pools: an upper estimate for every '<' and '=' of the document.
constexpr std::size_t kNodeBytes = 160;
// The answer and the small objects of one request.
constexpr std::size_t kBaseBytes = 64 * 1024;

std::uint32_t Read(std::string_view bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

std::size_t DecodingCost(std::string_view body) {
  const std::uint64_t maxDecoded = static_cast<std::uint64_t>(orv::kMaxDecodedBytes);
  std::uint64_t decoded = 0;
  std::uint64_t nodes = 0;
  std::uint64_t documentText = 0;
  std::size_t at = kHeaderBytes;
  if (body.size() >= kHeaderBytes && body.substr(0, 2) == "SM") {
    while (at + kPartHeaderBytes <= body.size() && decoded < maxDecoded) {
      const std::uint16_t type = static_cast<std::uint16_t>(Read(body, at, 2));
      const bool compressed = Read(body, at + 2, 2) == 1;
      const std::uint64_t length = Read(body, at + 6, 4);
      at += kPartHeaderBytes;
      const std::string_view data = body.substr(std::min(at, body.size()), length);
      if (type == kXmlPart) {
        documentText += data.size();
        nodes += static_cast<std::uint64_t>(std::count(data.begin(), data.end(), '<') +
                                            std::count(data.begin(), data.end(), '='));
        decoded += data.size();
      } else {
        decoded += compressed ? data.size() * kMaxInflation : data.size();
      }
      if (length > body.size() - std::min(at, body.size())) break;
      at += length;
    }
  }
  const std::uint64_t cost =
      body.size() + std::min(decoded, maxDecoded) + documentText + nodes * kNodeBytes + kBaseBytes;
  return static_cast<std::size_t>(cost);
}

}  // namespace orv::service
