// The HTTP request header of one exchange with the service.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv {

// The header lines in their fixed order, each ending in CR LF, and the
// blank line:
//   POST http://HOST:PORT/mxml.groovy HTTP/1.1
//   Accept: */*
//   Host: HOST:PORT
//   Cookie: JSESSIONID=ID        (not for Login (1) and Register (2))
//   Cache-Control: no-cache
//   Content-Length: N
// The request URI is absolute, so the same text serves a direct connection
// and the WAP gateway's proxy. Control characters and spaces are left out
// of the host and the session id, so that neither can end a line or add
// one.
std::string BuildRequestHeader(const std::string& host, int port, const std::string& sessionId,
                               std::int32_t operation, std::size_t bodyLength);

}  // namespace orv
