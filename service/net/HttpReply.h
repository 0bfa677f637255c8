// The HTTP responses the service writes. Every response is complete in one
// buffer, written with one call, so that the head and the start of the body
// reach the client together (it looks for the blank line in the first piece
// it receives).
#pragma once

#include <string>
#include <string_view>

namespace orv::service {

// "HTTP/1.1 200 OK" with Content-Length and the body (an SM container).
std::string HttpOk(std::string_view body);
// An error status with a one-line text body naming the status.
std::string HttpError(int status);
// The reason phrase of a status the service uses.
const char* HttpReason(int status);

}  // namespace orv::service
