// Big-endian integers: the byte order of every integer in the SM container.
#pragma once

#include <cstdint>

#include "base/IReader.h"
#include "base/IWriter.h"

namespace orv {

// Write the value most significant byte first (2 or 4 bytes). 0, or E_FAIL
// when the writer did not take every byte.
Result writeU16(IWriter& writer, std::uint16_t value);
Result writeU32(IWriter& writer, std::uint32_t value);

// Read 2 or 4 bytes, most significant first. A short read gives 0; use the
// checked forms where that matters.
std::int16_t readU16(IReader& reader);
std::uint32_t readU32(IReader& reader);

// Checked forms: 0, or E_FAIL (and `value` untouched) on a short read.
Result readU16(IReader& reader, std::uint16_t& value);
Result readU32(IReader& reader, std::uint32_t& value);

}  // namespace orv
