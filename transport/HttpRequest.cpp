/*
 * Builds the header text of one POST request by appending to a single string; the body is sent
 * separately and only its length is needed here.
 */
#include "transport/HttpRequest.h"

#include "events/IEvent.h"
#include "platform/UrlText.h"

namespace orv {

std::string BuildRequestHeader(const std::string& host, int port, const std::string& sessionId,
                               std::int32_t operation, std::size_t bodyLength) {
  // Used in both the request line and Host, so the two cannot differ.
  const std::string authority = TokenBytesOf(host) + ":" + std::to_string(port);
  std::string header;
  header.reserve(256 + sessionId.size());
  header.append("POST http://").append(authority).append("/mxml.groovy HTTP/1.1\r\n");
  header.append("Accept: */*\r\n");
  header.append("Host: ").append(authority).append("\r\n");
  if (operation != kOpLogin && operation != kOpRegister) {
    header.append("Cookie: JSESSIONID=").append(TokenBytesOf(sessionId)).append("\r\n");
  }
  header.append("Cache-Control: no-cache\r\n");
  // The second CR LF is the blank line that ends the header.
  header.append("Content-Length: ").append(std::to_string(bodyLength)).append("\r\n\r\n");
  return header;
}

}  // namespace orv
