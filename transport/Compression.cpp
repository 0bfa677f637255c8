#include "transport/Compression.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

#include "transport/StreamCopy.h"

namespace orv {
namespace {

constexpr std::uint32_t kInputPiece = 16 * 1024;
constexpr std::uint32_t kOutputPiece = 64 * 1024;
// An inflated part is usually a few times its compressed size; the output
// piece starts at that and never exceeds kOutputPiece.
constexpr std::uint32_t kInflateRatio = 8;
constexpr std::uint32_t kMinInflatePiece = 4 * 1024;

// A piece buffer that is not zero-filled: every byte is written before it
// is read.
struct Piece {
  explicit Piece(std::uint32_t size)
      : bytes(std::make_unique_for_overwrite<Bytef[]>(size)), size(size) {}
  std::unique_ptr<Bytef[]> bytes;
  uInt size;
};

// One deflate and one inflate state per thread, made on first use and reset
// before every part: a level-9 deflate state is about 270 KB, and making
// and freeing it for every small part costs many times its compression.
class ThreadStates {
 public:
  ThreadStates() = default;
  ~ThreadStates() {
    if (deflating_) deflateEnd(&deflater_);
    if (inflating_) inflateEnd(&inflater_);
  }
  ThreadStates(const ThreadStates&) = delete;
  ThreadStates& operator=(const ThreadStates&) = delete;

  // A deflate state at the start of a raw stream, or null when zlib cannot
  // make one.
  z_stream* Deflater() {
    if (deflating_) return deflateReset(&deflater_) == Z_OK ? &deflater_ : nullptr;
    deflater_ = z_stream{};
    deflating_ = deflateInit2(&deflater_, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8,
                              Z_DEFAULT_STRATEGY) == Z_OK;
    return deflating_ ? &deflater_ : nullptr;
  }
  // An inflate state at the start of a zlib stream, or null.
  z_stream* Inflater() {
    if (inflating_) return inflateReset(&inflater_) == Z_OK ? &inflater_ : nullptr;
    inflater_ = z_stream{};
    inflating_ = inflateInit(&inflater_) == Z_OK;
    return inflating_ ? &inflater_ : nullptr;
  }

 private:
  z_stream deflater_{};
  z_stream inflater_{};
  bool deflating_ = false;
  bool inflating_ = false;
};

ThreadStates& States() {
  thread_local ThreadStates states;
  return states;
}

bool WriteOut(IWriter& out, const Piece& buffer, uInt produced) {
  if (produced == 0) return true;
  return out.Write(buffer.bytes.get(), static_cast<int>(produced)) == static_cast<int>(produced);
}

// Runs deflate over the input already in `z` until it is consumed (and, with
// Z_FINISH, until the stream is complete).
bool DeflateInput(z_stream& z, int flush, Piece& output, IWriter& out) {
  for (;;) {
    z.next_out = output.bytes.get();
    z.avail_out = output.size;
    const int rc = deflate(&z, flush);
    if (rc == Z_STREAM_ERROR) return false;
    if (!WriteOut(out, output, output.size - z.avail_out)) return false;
    if (flush == Z_FINISH ? rc == Z_STREAM_END : z.avail_out != 0) return true;
  }
}

}  // namespace

// The zlib header is written by hand so that it is always 0x78 0x9C (32 KB
// window, no dictionary); zlib itself would mark level 9 as 0x78 0xDA. The
// deflate data follows raw, then the Adler-32 of the input, big-endian.
Result deflatePart(IReader& source, std::uint32_t length, IWriter& out) {
  z_stream* const deflater = States().Deflater();
  if (deflater == nullptr) return E_OUTOFMEMORY;
  z_stream& z = *deflater;
  static const Bytef kHeader[2] = {0x78, 0x9C};
  if (out.Write(kHeader, 2) != 2) return E_FAIL;
  Piece input(std::max<std::uint32_t>(1, std::min(length, kInputPiece)));
  Piece output(static_cast<std::uint32_t>(
      std::min<uLong>(kOutputPiece, deflateBound(&z, static_cast<uLong>(input.size)))));
  uLong adler = adler32(0L, Z_NULL, 0);
  std::uint32_t left = length;
  do {
    const std::uint32_t want = std::min(left, kInputPiece);
    if (readExact(source, input.bytes.get(), static_cast<int>(want)) != S_OK) return E_FAIL;
    left -= want;
    adler = adler32(adler, input.bytes.get(), want);
    z.next_in = input.bytes.get();
    z.avail_in = want;
    if (!DeflateInput(z, left == 0 ? Z_FINISH : Z_NO_FLUSH, output, out)) return E_FAIL;
  } while (left > 0);
  const Bytef trailer[4] = {static_cast<Bytef>(adler >> 24), static_cast<Bytef>(adler >> 16),
                            static_cast<Bytef>(adler >> 8), static_cast<Bytef>(adler)};
  return out.Write(trailer, 4) == 4 ? S_OK : E_FAIL;
}

namespace {

// Inflates the input already in `z`. Sets `ended` when the stream is done.
InflateOutcome InflateInput(z_stream& z, Piece& output, IWriter& out, std::int64_t limit,
                            std::int64_t& inflated, bool& ended) {
  do {
    z.next_out = output.bytes.get();
    z.avail_out = output.size;
    const int rc = inflate(&z, Z_NO_FLUSH);
    if (rc == Z_BUF_ERROR) return InflateOutcome::kOk;  // needs the next input piece
    if (rc == Z_MEM_ERROR) return InflateOutcome::kNoMemory;
    if (rc != Z_OK && rc != Z_STREAM_END) return InflateOutcome::kCorrupt;
    const uInt produced = output.size - z.avail_out;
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
  z_stream* const inflater = States().Inflater();
  if (inflater == nullptr) return InflateOutcome::kNoMemory;
  z_stream& z = *inflater;
  Piece input(std::max<std::uint32_t>(1, std::min(length, kInputPiece)));
  const std::uint64_t guess = static_cast<std::uint64_t>(input.size) * kInflateRatio;
  Piece output(
      static_cast<std::uint32_t>(std::clamp<std::uint64_t>(guess, kMinInflatePiece, kOutputPiece)));
  bool ended = false;
  std::uint32_t left = length;
  while (left > 0) {
    const std::uint32_t want = std::min(left, kInputPiece);
    if (readExact(source, input.bytes.get(), static_cast<int>(want)) != S_OK) {
      return InflateOutcome::kShortInput;
    }
    left -= want;
    if (ended) continue;  // bytes after the stream's end are skipped
    z.next_in = input.bytes.get();
    z.avail_in = want;
    const InflateOutcome outcome = InflateInput(z, output, out, limit, inflated, ended);
    if (outcome != InflateOutcome::kOk) return outcome;
  }
  return ended ? InflateOutcome::kOk : InflateOutcome::kIncomplete;
}

}  // namespace orv
