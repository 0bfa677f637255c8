// Reads one HTTP request head, and then a body of a known length, from a
// connection, within the limits: a head without its blank line after
// maxHeadBytes, a silence longer than idleMs or a request that takes longer
// than requestMs ends the read with a failure.
#pragma once

#include <cstdint>
#include <string>

#include "service/HttpLimits.h"
#include "service/HttpRequest.h"
#include "service/SocketIo.h"
#include "service/StopSignal.h"

namespace orv::service {

class HttpReader {
 public:
  HttpReader(int fd, const StopSignal& stop, const HttpLimits& limits);
  HttpReader(const HttpReader&) = delete;
  HttpReader& operator=(const HttpReader&) = delete;

  // Reads up to the blank line. `head` gets the request line and header
  // lines without the blank line. A peer that closes before sending
  // anything fails with status 0 and no text.
  bool ReadHead(std::string& head, HttpFailure& failure);
  // Reads exactly `length` body bytes; bytes that arrived with the head
  // count first.
  bool ReadBody(std::size_t length, std::string& body, HttpFailure& failure);
  // Bytes received after the head that ReadBody has not taken.
  std::string TakeBuffered();

 private:
  IoStatus Fill();
  bool IoFailure(IoStatus status, const char* where, HttpFailure& failure) const;

  const int fd_;
  const StopSignal& stop_;
  const HttpLimits limits_;
  const std::int64_t requestDeadline_;
  std::string buffer_;
};

}  // namespace orv::service
