// Collects an HTTP response from the pieces the socket receives: the header
// up to its blank line, then Content-Length bytes of body. The status line
// is not examined; whatever body arrives is read as a container later.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ResultCodes.h"
#include "transport/StreamBuffer.h"

namespace orv {

class ResponseAssembler {
 public:
  enum class Progress { kHeader, kBody, kComplete, kFailed };

  ResponseAssembler() = default;
  ResponseAssembler(const ResponseAssembler&) = delete;
  ResponseAssembler& operator=(const ResponseAssembler&) = delete;

  // Takes the next received piece. The header may span pieces (up to
  // kMaxResponseHeaderBytes). A response without Content-Length is complete
  // with the body bytes of the piece that ends its header. Bytes beyond
  // Content-Length are not kept. A header that does not end within the
  // limit, or a Content-Length above kMaxBodyBytes, fails with a log line.
  // Pieces after completion or failure are ignored.
  Progress Feed(const std::uint8_t* bytes, int count);

  Progress progress() const { return progress_; }
  // E_WRONG_RESPONSE or E_OUTOFMEMORY after kFailed, else 0.
  Result failure() const { return failure_; }
  // The body once complete (null otherwise); leaves the assembler empty.
  std::unique_ptr<StreamBuffer> TakeBody();
  // Forgets everything collected, ready for the next response.
  void Reset();

 private:
  Progress TakeHeaderBytes(const std::uint8_t* bytes, int count);
  Progress StartBody(std::size_t headerEnd);
  Progress AppendBody(const std::uint8_t* bytes, std::int64_t count);
  Progress Fail(Result code, const char* logLine, long long value);

  std::string header_;
  std::unique_ptr<StreamBuffer> body_;
  std::int64_t remaining_ = 0;
  Progress progress_ = Progress::kHeader;
  Result failure_ = S_OK;
};

}  // namespace orv
