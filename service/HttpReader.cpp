/*
 * Collects socket bytes in one buffer and cuts the request head and then the body out of it.
 * ReadHead has to come before ReadBody, because body bytes that arrive in the same chunk as the
 * head stay buffered for the later call. Both get their bytes through Fill, which applies the time
 * limits and returns a status that the callers turn into a failure.
 */
#include "service/HttpReader.h"

#include <algorithm>

#include "platform/Clock.h"

namespace orv::service {
namespace {

constexpr std::size_t kChunk = 16384;

}  // namespace

HttpReader::HttpReader(int fd, const StopSignal& stop, const HttpLimits& limits)
    : fd_(fd),
      stop_(stop),
      limits_(limits),
      requestDeadline_(Clock().SteadyMs() + limits.requestMs) {}

IoStatus HttpReader::Fill() {
  // The idle limit restarts with each read, the request limit does not. With 10 s idle and 30 s
  // per request, a read that starts after 25 s may wait only 5 s, so a peer that trickles bytes
  // cannot stretch the request.
  const std::int64_t deadline = std::min(Clock().SteadyMs() + limits_.idleMs, requestDeadline_);
  char chunk[kChunk];
  std::size_t got = 0;
  const IoStatus status = ReadSome(fd_, chunk, sizeof(chunk), got, stop_, deadline);
  if (status == IoStatus::kOk) buffer_.append(chunk, got);
  return status;
}

bool HttpReader::IoFailure(IoStatus status, const char* where, HttpFailure& failure) const {
  failure = HttpFailure{};
  // A stop leaves status 0 and no text, which ServeOne takes as nothing to log or answer.
  if (status == IoStatus::kStopped) return false;
  if (status == IoStatus::kTimeout) {
    failure.status = 408;
    failure.what = std::string("http: time-out while reading the ") + where;
  } else if (status == IoStatus::kClosed) {
    failure.status = 400;
    failure.what = std::string("http: connection closed inside the ") + where;
  } else {
    failure.what = std::string("http: socket error while reading the ") + where;
  }
  return false;
}

bool HttpReader::ReadHead(std::string& head, HttpFailure& failure) {
  for (;;) {
    // The whole buffer is searched again after each read, since the blank line may be split
    // between two chunks.
    const std::size_t blank = buffer_.find("\r\n\r\n");
    if (blank != std::string::npos && blank <= limits_.maxHeadBytes) {
      head = buffer_.substr(0, blank);
      buffer_.erase(0, blank + 4);
      return true;
    }
    // The 4 leaves room for the blank line itself. With a limit of 100, 103 bytes may lack only
    // its last byte, so reading goes on. A blank line found at 101 means at least 105 bytes and is
    // refused here.
    if (buffer_.size() > limits_.maxHeadBytes + 4) {
      failure = {431,
                 "http: request head exceeds " + std::to_string(limits_.maxHeadBytes) + " bytes"};
      return false;
    }
    const IoStatus status = Fill();
    if (status == IoStatus::kClosed && buffer_.empty()) {
      failure = HttpFailure{};
      return false;
    }
    if (status != IoStatus::kOk) return IoFailure(status, "request head", failure);
  }
}

bool HttpReader::ReadBody(std::size_t length, std::string& body, HttpFailure& failure) {
  // Bytes beyond length stay in the buffer for TakeBuffered; a length of 0 reads nothing and gives
  // an empty body.
  while (buffer_.size() < length) {
    const IoStatus status = Fill();
    if (status == IoStatus::kClosed) {
      failure = {400, "http: body truncated: " + std::to_string(buffer_.size()) + " of " +
                          std::to_string(length) + " bytes"};
      return false;
    }
    if (status != IoStatus::kOk) return IoFailure(status, "body", failure);
  }
  body = buffer_.substr(0, length);
  buffer_.erase(0, length);
  return true;
}

std::string HttpReader::TakeBuffered() {
  std::string out;
  out.swap(buffer_);
  return out;
}

}  // namespace orv::service
