// Takes one HTTP request head, and then a body of a known length, from the
// bytes of a connection as they arrive, within the limits: a head without
// its blank line after maxHeadBytes, or with a line that ends in a bare
// line feed, fails at once. No I/O here: the connection appends what it
// reads and says how the stream ended when it ends.
#pragma once

#include <cstddef>
#include <string>

#include "service/base/HttpLimits.h"
#include "service/net/HttpRequest.h"

namespace orv::service {

enum class ReadState { kMore, kDone, kFailed };

// How the bytes stopped coming.
enum class StreamEnd { kClosed, kTimeout, kError };

class HttpReader {
 public:
  explicit HttpReader(const HttpLimits& limits) : limits_(limits) {}
  HttpReader(const HttpReader&) = delete;
  HttpReader& operator=(const HttpReader&) = delete;

  // Where the connection's bytes go.
  std::string& Buffer() { return buffer_; }
  std::size_t Buffered() const { return buffer_.size(); }
  // How many more bytes to read now: room left for the head, or what the
  // body still lacks (0: nothing more is wanted).
  std::size_t Wanted() const;

  // The request line and header lines without the blank line, once they
  // are all there.
  ReadState Head(std::string& head, HttpFailure& failure);
  // Exactly `length` body bytes; bytes that came with the head count first.
  ReadState Body(std::size_t length, std::string& body, HttpFailure& failure);
  // The failure to report when the stream ended before Head or Body was
  // done. A peer that closes before sending anything fails with status 0
  // and no text.
  HttpFailure Ended(StreamEnd how) const;
  // Bytes received after the head that Body has not taken.
  std::string TakeBuffered();

 private:
  const HttpLimits limits_;
  std::string buffer_;
  std::size_t scanned_ = 0;  // head bytes already checked for line ends
  bool inBody_ = false;
  std::size_t length_ = 0;
};

}  // namespace orv::service
