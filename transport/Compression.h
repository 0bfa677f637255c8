// zlib-format (RFC 1950) compression of container parts. Each thread keeps
// one deflate and one inflate state for all its parts, reset before each;
// the buffers of a part are sized to it.
#pragma once

#include <cstdint>

#include "base/IReader.h"
#include "base/IWriter.h"

namespace orv {

// Compresses exactly `length` bytes of `source` at the strongest setting
// (level 9, 32 KB window) into `out` as a zlib stream that starts 0x78 0x9C. 0; E_FAIL when the
// source ends early or fails or the writer fails; E_OUTOFMEMORY when zlib cannot start.
Result deflatePart(IReader& source, std::uint32_t length, IWriter& out);

enum class InflateOutcome {
  kOk,
  kShortInput,   // the reader delivered fewer than `length` bytes
  kCorrupt,      // not a zlib stream, bad deflate data or a wrong Adler-32
  kIncomplete,   // the part ends before the stream does
  kTooLarge,     // the output would exceed `limit`
  kWriteFailed,  // the writer did not take the output
  kNoMemory,
};

// Reads exactly `length` bytes of `source`, inflates the zlib stream they
// hold into `out` in pieces of up to 64 KB and verifies its Adler-32. Bytes
// after the end of the stream are consumed and ignored. `inflated` receives
// the number of bytes written.
InflateOutcome inflatePart(IReader& source, std::uint32_t length, IWriter& out, std::int64_t limit,
                           std::int64_t& inflated);

}  // namespace orv
