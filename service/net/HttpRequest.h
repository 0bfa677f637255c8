// One HTTP request as the service reads it, and the parser of its head.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "service/base/HttpLimits.h"

namespace orv::service {

// Why a request cannot be served: the HTTP status to answer with (0: answer
// nothing, just close) and a text for the fault line (empty: no fault).
struct HttpFailure {
  int status = 0;
  std::string what;
};

struct HttpHeader {
  std::string name;  // lower case
  std::string value;
};

struct HttpRequest {
  std::string method;
  std::string target;
  std::string version;
  std::vector<HttpHeader> headers;
  std::string body;

  // Value of the first header named `lowerName`, or null.
  const std::string* Find(std::string_view lowerName) const;
  // Number of headers named `lowerName`.
  std::size_t Count(std::string_view lowerName) const;
};

// Parses `head` (the request line and header lines, CR LF separated, without
// the blank line). False with `failure` set when it breaks HTTP/1.x syntax
// or a limit.
[[nodiscard]] bool ParseHttpHead(std::string_view head, const HttpLimits& limits, HttpRequest& out,
                                 HttpFailure& failure);

}  // namespace orv::service
