/*
 * Turns received pieces into one response body. Feed dispatches on progress_: header bytes gather
 * in header_ until the blank line, StartBody then reads the length and creates body_, and
 * AppendBody fills it until remaining_ reaches 0. TakeBody hands the body over and resets the
 * state for the next response. After a failure, Reset must be called before new pieces are
 * accepted.
 */
#include "transport/ResponseAssembler.h"

#include <algorithm>
#include <new>

#include "base/Log.h"
#include "transport/Limits.h"

namespace orv {
namespace {

constexpr int kBodyBlock = 2048;
// Fifteen digits fit easily in 64 bits, so the value cannot overflow before it is compared with
// the limit.
constexpr std::size_t kMaxLengthDigits = 15;
constexpr std::int64_t kNoContentLength = -1;

// The Content-Length of a header (any letter case, spaces or tabs after the
// colon), kNoContentLength when there is none; a number too long to read is
// returned as kMaxBodyBytes + 1.
std::int64_t ContentLength(std::string header) {
  std::transform(header.begin(), header.end(), header.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  // The leading CR LF ties the match to the start of a line, so a name that merely ends in
  // "content-length" is not taken.
  static const std::string kName = "\r\ncontent-length:";
  std::size_t at = header.find(kName);
  if (at == std::string::npos) return kNoContentLength;
  at += kName.size();
  while (at < header.size() && (header[at] == ' ' || header[at] == '\t')) ++at;
  std::int64_t value = 0;
  std::size_t digits = 0;
  for (; at < header.size() && header[at] >= '0' && header[at] <= '9'; ++at, ++digits) {
    if (digits == kMaxLengthDigits) return kMaxBodyBytes + 1;
    value = value * 10 + (header[at] - '0');
  }
  return value;
}

}  // namespace

// Drops what was collected, so a failed response holds no memory, and returns kFailed so that
// callers can end with it.
ResponseAssembler::Progress ResponseAssembler::Fail(Result code, const char* logLine,
                                                    long long value) {
  if (logLine != nullptr) logNumber(logLine, value);
  header_.clear();
  body_.reset();
  remaining_ = 0;
  failure_ = code;
  progress_ = Progress::kFailed;
  return progress_;
}

ResponseAssembler::Progress ResponseAssembler::Feed(const std::uint8_t* bytes, int count) {
  if (count <= 0) return progress_;
  // Running out of memory while a string or the buffer grows becomes an ordinary failure instead
  // of an exception on the caller's thread.
  try {
    switch (progress_) {
      case Progress::kHeader:
        return TakeHeaderBytes(bytes, count);
      case Progress::kBody:
        return AppendBody(bytes, count);
      case Progress::kComplete:
      case Progress::kFailed:
        break;
    }
    return progress_;
  } catch (const std::bad_alloc&) {
    return Fail(E_OUTOFMEMORY, nullptr, 0);
  }
}

ResponseAssembler::Progress ResponseAssembler::TakeHeaderBytes(const std::uint8_t* bytes,
                                                               int count) {
  // Steps back 3 characters because the blank line may be split between pieces: with "\r\n\r"
  // already held and "\n" arriving, the match starts in the old part. Earlier text was searched
  // before.
  const std::size_t searchFrom = header_.size() < 3 ? 0 : header_.size() - 3;
  header_.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
  const std::size_t blank = header_.find("\r\n\r\n", searchFrom);
  // A blank line ending past the limit counts as missing. The header then holds more than the
  // limit, so the size test below fails it rather than waiting for more.
  if (blank == std::string::npos || blank + 4 > static_cast<std::size_t>(kMaxResponseHeaderBytes)) {
    if (header_.size() < static_cast<std::size_t>(kMaxResponseHeaderBytes)) return progress_;
    return Fail(E_WRONG_RESPONSE, "HTTP response header without its blank line within bytes: ",
                kMaxResponseHeaderBytes);
  }
  return StartBody(blank + 4);
}

ResponseAssembler::Progress ResponseAssembler::StartBody(std::size_t headerEnd) {
  const std::int64_t length = ContentLength(header_.substr(0, headerEnd));
  if (length > kMaxBodyBytes) {
    return Fail(E_WRONG_RESPONSE, "HTTP response Content-Length above the limit of ",
                kMaxBodyBytes);
  }
  // Body bytes that came in the same piece are copied out before header_ is cleared.
  const std::string rest = header_.substr(headerEnd);
  header_.clear();
  body_ = std::make_unique<StreamBuffer>(kBodyBlock);
  // Without Content-Length the body is what came with the header.
  remaining_ = length == kNoContentLength ? static_cast<std::int64_t>(rest.size()) : length;
  progress_ = Progress::kBody;
  return AppendBody(reinterpret_cast<const std::uint8_t*>(rest.data()),
                    static_cast<std::int64_t>(rest.size()));
}

ResponseAssembler::Progress ResponseAssembler::AppendBody(const std::uint8_t* bytes,
                                                          std::int64_t count) {
  // With 10 bytes remaining and a piece of 1024, only 10 are taken.
  const int take = static_cast<int>(std::min(count, remaining_));
  if (take > 0 && body_->Write(bytes, take) != take) return Fail(E_OUTOFMEMORY, nullptr, 0);
  remaining_ -= take;
  // Also reached when nothing was taken, so Content-Length 0 completes at once with an empty body.
  if (remaining_ == 0) progress_ = Progress::kComplete;
  return progress_;
}

std::unique_ptr<StreamBuffer> ResponseAssembler::TakeBody() {
  if (progress_ != Progress::kComplete) return nullptr;
  // Moved out before Reset, which would otherwise destroy the body.
  std::unique_ptr<StreamBuffer> body = std::move(body_);
  Reset();
  return body;
}

void ResponseAssembler::Reset() {
  header_.clear();
  body_.reset();
  remaining_ = 0;
  progress_ = Progress::kHeader;
  failure_ = S_OK;
}

}  // namespace orv
