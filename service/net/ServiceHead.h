// What the head of a service request must be: a POST of "/mxml.groovy"
// (absolute form, as the client sends it, or origin form), a Host header
// and one Content-Length within the body limit, no Transfer-Encoding.
#pragma once

#include <cstddef>
#include <string_view>

#include "service/base/HttpLimits.h"
#include "service/net/HttpRequest.h"

namespace orv::service {

// True with `bodyLength` set when the head is acceptable; otherwise false
// with the status to answer and the fault text.
[[nodiscard]] bool CheckServiceHead(const HttpRequest& request, const HttpLimits& limits,
                                    std::size_t& bodyLength, HttpFailure& failure);

// Whether `target` names "/mxml.groovy": "/mxml.groovy" or
// "http://AUTHORITY/mxml.groovy".
bool IsServiceTarget(std::string_view target);

}  // namespace orv::service
