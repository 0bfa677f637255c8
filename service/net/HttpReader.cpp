#include "service/net/HttpReader.h"

namespace orv::service {
namespace {

constexpr std::string_view kBlankLine = "\r\n\r\n";

HttpFailure EndedIn(StreamEnd how, const char* where) {
  switch (how) {
    case StreamEnd::kTimeout:
      return {408, std::string("http: time-out while reading the ") + where};
    case StreamEnd::kClosed:
      return {400, std::string("http: connection closed inside the ") + where};
    case StreamEnd::kError:
      break;
  }
  return {0, std::string("http: socket error while reading the ") + where};
}

}  // namespace

std::size_t HttpReader::Wanted() const {
  if (inBody_) return buffer_.size() < length_ ? length_ - buffer_.size() : 0;
  const std::size_t room = limits_.maxHeadBytes + kBlankLine.size() + 1;
  return buffer_.size() < room ? room - buffer_.size() : 0;
}

ReadState HttpReader::Head(std::string& head, HttpFailure& failure) {
  const std::size_t from = scanned_ < kBlankLine.size() ? 0 : scanned_ - (kBlankLine.size() - 1);
  const std::size_t blank = buffer_.find(kBlankLine, from);
  const std::size_t end = blank == std::string::npos ? buffer_.size() : blank + kBlankLine.size();
  for (std::size_t at = buffer_.find('\n', scanned_); at < end; at = buffer_.find('\n', at + 1)) {
    if (at == 0 || buffer_[at - 1] != '\r') {
      failure = {400, "http: line ends in a bare LF in the request head"};
      return ReadState::kFailed;
    }
  }
  scanned_ = end;
  if (blank != std::string::npos && blank <= limits_.maxHeadBytes) {
    head = buffer_.substr(0, blank);
    buffer_.erase(0, end);
    inBody_ = true;
    return ReadState::kDone;
  }
  if (buffer_.size() > limits_.maxHeadBytes + kBlankLine.size()) {
    failure = {431,
               "http: request head exceeds " + std::to_string(limits_.maxHeadBytes) + " bytes"};
    return ReadState::kFailed;
  }
  return ReadState::kMore;
}

ReadState HttpReader::Body(std::size_t length, std::string& body, HttpFailure&) {
  length_ = length;
  if (buffer_.size() < length) return ReadState::kMore;
  if (buffer_.size() == length) {
    body.swap(buffer_);
    buffer_.clear();
  } else {
    body = buffer_.substr(0, length);
    buffer_.erase(0, length);
  }
  length_ = 0;
  return ReadState::kDone;
}

HttpFailure HttpReader::Ended(StreamEnd how) const {
  if (!inBody_) {
    if (how == StreamEnd::kClosed && buffer_.empty()) return HttpFailure{};
    return EndedIn(how, "request head");
  }
  if (how == StreamEnd::kClosed) {
    return {400, "http: body truncated: " + std::to_string(buffer_.size()) + " of " +
                     std::to_string(length_) + " bytes"};
  }
  return EndedIn(how, "body");
}

std::string HttpReader::TakeBuffered() {
  std::string out;
  out.swap(buffer_);
  return out;
}

}  // namespace orv::service
