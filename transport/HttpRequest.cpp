#include "transport/HttpRequest.h"

#include "events/IEvent.h"

namespace orv {
namespace {

std::string HeaderToken(const std::string& text) {
  std::string token;
  token.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte != 0x7F) token.push_back(c);
  }
  return token;
}

}  // namespace

std::string BuildRequestHeader(const std::string& host, int port, const std::string& sessionId,
                               std::int32_t operation, std::size_t bodyLength) {
  const std::string authority = HeaderToken(host) + ":" + std::to_string(port);
  std::string header;
  header.reserve(256 + sessionId.size());
  header.append("POST http://").append(authority).append("/mxml.groovy HTTP/1.1\r\n");
  header.append("Accept: */*\r\n");
  header.append("Host: ").append(authority).append("\r\n");
  if (operation != kOpLogin && operation != kOpRegister) {
    header.append("Cookie: JSESSIONID=").append(HeaderToken(sessionId)).append("\r\n");
  }
  header.append("Cache-Control: no-cache\r\n");
  header.append("Content-Length: ").append(std::to_string(bodyLength)).append("\r\n\r\n");
  return header;
}

}  // namespace orv
