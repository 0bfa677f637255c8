#pragma once

#include <cstdint>
#include <memory>

#include "base/IReader.h"

namespace orv {

constexpr std::uint16_t kPartTypeXml = 1;
constexpr std::uint16_t kPartTypeBinary = 3;

// One part of an SM container. For a request the data is any reader (a file,
// a buffer); in a response it is a StreamBuffer with the decompressed bytes.
struct PartRecord {
  std::uint16_t type = kPartTypeBinary;
  std::uint16_t compressed = 0;
  std::uint16_t reserved = 0;
  std::uint32_t length = 0;
  std::uint16_t index = 0;
  std::unique_ptr<IReader> data;
};

}  // namespace orv
