#include "transport/Compression.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "transport/StreamCopy.h"

namespace orv {
namespace {

constexpr std::uint32_t kInputPiece = 16 * 1024;
constexpr std::uint32_t kOutputPiece = 64 * 1024;

bool WriteOut(IWriter& out, const std::vector<Bytef>& buffer, uInt produced) {
  if (produced == 0) return true;
  return out.Write(buffer.data(), static_cast<int>(produced)) == static_cast<int>(produced);
}

struct DeflateEnd {
  void operator()(z_stream* z) const { deflateEnd(z); }
};
struct InflateEnd {
  void operator()(z_stream* z) const { inflateEnd(z); }
};

// Runs deflate over the input already in `z` until it is consumed (and, with
// Z_FINISH, until the stream is complete).
bool DeflateInput(z_stream& z, int flush, std::vector<Bytef>& output, IWriter& out) {
  for (;;) {
    z.next_out = output.data();
    z.avail_out = kOutputPiece;
    const int rc = deflate(&z, flush);
    if (rc == Z_STREAM_ERROR) return false;
    if (!WriteOut(out, output, kOutputPiece - z.avail_out)) return false;
    if (flush == Z_FINISH ? rc == Z_STREAM_END : z.avail_out != 0) return true;
  }
}

}  // namespace

// The zlib header is written by hand so that it is always 0x78 0x9C (32 KB
// window, no dictionary); zlib itself would mark level 9 as 0x78 0xDA. The
// deflate data follows raw, then the Adler-32 of the input, big-endian.
Result deflatePart(IReader& source, std::uint32_t length, IWriter& out) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return E_OUTOFMEMORY;
  }
  std::unique_ptr<z_stream, DeflateEnd> end(&z);
  static const Bytef kHeader[2] = {0x78, 0x9C};
  if (out.Write(kHeader, 2) != 2) return E_FAIL;
  std::vector<Bytef> input(kInputPiece);
  std::vector<Bytef> output(kOutputPiece);
  uLong adler = adler32(0L, Z_NULL, 0);
  std::uint32_t left = length;
  do {
    const std::uint32_t want = std::min(left, kInputPiece);
    if (readExact(source, input.data(), static_cast<int>(want)) != S_OK) return E_FAIL;
    left -= want;
    adler = adler32(adler, input.data(), want);
    z.next_in = input.data();
    z.avail_in = want;
    if (!DeflateInput(z, left == 0 ? Z_FINISH : Z_NO_FLUSH, output, out)) return E_FAIL;
  } while (left > 0);
  const Bytef trailer[4] = {static_cast<Bytef>(adler >> 24), static_cast<Bytef>(adler >> 16),
                            static_cast<Bytef>(adler >> 8), static_cast<Bytef>(adler)};
  return out.Write(trailer, 4) == 4 ? S_OK : E_FAIL;
}

namespace {

// Inflates the input already in `z`. Sets `ended` when the stream is done.
InflateOutcome InflateInput(z_stream& z, std::vector<Bytef>& output, IWriter& out,
                            std::int64_t limit, std::int64_t& inflated, bool& ended) {
  do {
    z.next_out = output.data();
    z.avail_out = kOutputPiece;
    const int rc = inflate(&z, Z_NO_FLUSH);
    if (rc == Z_BUF_ERROR) return InflateOutcome::kOk;  // needs the next input piece
    if (rc == Z_MEM_ERROR) return InflateOutcome::kNoMemory;
    if (rc != Z_OK && rc != Z_STREAM_END) return InflateOutcome::kCorrupt;
    const uInt produced = kOutputPiece - z.avail_out;
    inflated += produced;
    if (inflated > limit) return InflateOutcome::kTooLarge;
    if (!WriteOut(out, output, produced)) return InflateOutcome::kWriteFailed;
    if (rc == Z_STREAM_END) {
      ended = true;
      return InflateOutcome::kOk;
    }
  } while (z.avail_in > 0 || z.avail_out == 0);
  return InflateOutcome::kOk;
}

}  // namespace

InflateOutcome inflatePart(IReader& source, std::uint32_t length, IWriter& out, std::int64_t limit,
                           std::int64_t& inflated) {
  inflated = 0;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return InflateOutcome::kNoMemory;
  std::unique_ptr<z_stream, InflateEnd> end(&z);
  std::vector<Bytef> input(kInputPiece);
  std::vector<Bytef> output(kOutputPiece);
  bool ended = false;
  std::uint32_t left = length;
  while (left > 0) {
    const std::uint32_t want = std::min(left, kInputPiece);
    if (readExact(source, input.data(), static_cast<int>(want)) != S_OK) {
      return InflateOutcome::kShortInput;
    }
    left -= want;
    if (ended) continue;  // bytes after the stream's end are skipped
    z.next_in = input.data();
    z.avail_in = want;
    const InflateOutcome outcome = InflateInput(z, output, out, limit, inflated, ended);
    if (outcome != InflateOutcome::kOk) return outcome;
  }
  return ended ? InflateOutcome::kOk : InflateOutcome::kIncomplete;
}

}  // namespace orv
