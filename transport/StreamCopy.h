// Copying between readers and writers in pieces of 512 bytes, and reading
// an exact number of bytes.
#pragma once

#include <cstdint>

#include "base/IReader.h"
#include "base/IWriter.h"

namespace orv {

// Copies until the reader has no more data. Returns the number of bytes
// written, or a negative result code when the reader or the writer failed
// (that side's Status() when it is negative, otherwise E_FAIL).
std::int64_t copyAll(IWriter& writer, IReader& reader);

// Copies exactly `count` bytes. 0 when done; E_FAIL when the reader ends
// before `count` bytes; on a failure of the reader or the writer that side's
// Status() when it is negative, otherwise E_FAIL.
Result copyCount(IWriter& writer, IReader& reader, std::uint32_t count);

// Reads exactly `length` bytes into `buffer`, calling Read as often as
// needed. 0 when all arrived; E_FAIL when the reader ends or fails first.
Result readExact(IReader& reader, void* buffer, int length);

}  // namespace orv
