/*
 * Moves bytes through a small stack buffer, so memory use stays the same however long the stream
 * is. Both copy loops read a piece, then pass it to WriteAll, which finishes it before the next
 * read. Failures come back as negative codes.
 */
#include "transport/StreamCopy.h"

#include <algorithm>

namespace orv {
namespace {

constexpr int kPiece = 512;

// A side that fails while its status is still zero or positive must not look like success, so
// E_FAIL replaces it.
Result FailureOf(Result status) { return status < 0 ? status : E_FAIL; }

// Writes all `length` bytes, continuing after a writer that took fewer.
bool WriteAll(IWriter& writer, const char* data, int length) {
  int done = 0;
  while (done < length) {
    const int taken = writer.Write(data + done, length - done);
    // Zero counts as failure too; otherwise a writer that takes nothing would keep this loop
    // running for ever.
    if (taken <= 0) return false;
    done += taken;
  }
  return true;
}

}  // namespace

std::int64_t copyAll(IWriter& writer, IReader& reader) {
  char piece[kPiece];
  std::int64_t total = 0;
  for (;;) {
    const int count = reader.Read(piece, kPiece);
    if (count == 0) return total;
    if (count < 0) return FailureOf(reader.Status());
    if (!WriteAll(writer, piece, count)) return FailureOf(writer.Status());
    total += count;
  }
}

Result copyCount(IWriter& writer, IReader& reader, std::uint32_t count) {
  char piece[kPiece];
  std::uint32_t left = count;
  while (left > 0) {
    // The last piece is cut to what is left, so nothing beyond `count` is consumed: 1300 gives
    // 512, 512 and 276.
    const int want = static_cast<int>(std::min<std::uint32_t>(left, kPiece));
    const int got = reader.Read(piece, want);
    if (got == 0) return E_FAIL;
    if (got < 0) return FailureOf(reader.Status());
    if (!WriteAll(writer, piece, got)) return FailureOf(writer.Status());
    left -= static_cast<std::uint32_t>(got);
  }
  return S_OK;
}

Result readExact(IReader& reader, void* buffer, int length) {
  auto* out = static_cast<char*>(buffer);
  int done = 0;
  while (done < length) {
    const int got = reader.Read(out + done, length - done);
    if (got <= 0) return E_FAIL;
    done += got;
  }
  return S_OK;
}

}  // namespace orv
