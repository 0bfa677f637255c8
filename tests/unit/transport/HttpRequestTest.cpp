/*
 * Pins the exact text of the request header that BuildRequestHeader makes from host, port, session
 * id, operation and body length, including when the cookie is left out and how line breaks in the
 * inputs are handled.
 */
#include <gtest/gtest.h>

#include "events/IEvent.h"
#include "transport/HttpRequest.h"

namespace orv {
namespace {

TEST(HttpRequestTest, LinesComeInTheirOrderWithTheCookieAfterLogin) {
  EXPECT_EQ(BuildRequestHeader("mail.example.com", 8080, "ABC123", kOpList, 345),
            "POST http://mail.example.com:8080/mxml.groovy HTTP/1.1\r\n"
            "Accept: */*\r\n"
            "Host: mail.example.com:8080\r\n"
            "Cookie: JSESSIONID=ABC123\r\n"
            "Cache-Control: no-cache\r\n"
            "Content-Length: 345\r\n\r\n");
}

TEST(HttpRequestTest, LoginAndRegisterCarryNoCookie) {
  for (const std::int32_t operation : {kOpLogin, kOpRegister}) {
    // A session id is passed here too, so it is the operation that suppresses the cookie. Port 80
    // is still written out.
    const std::string header = BuildRequestHeader("h", 80, "ABC", operation, 1);
    EXPECT_EQ(header.find("Cookie"), std::string::npos);
    EXPECT_EQ(header,
              "POST http://h:80/mxml.groovy HTTP/1.1\r\nAccept: */*\r\nHost: h:80\r\n"
              "Cache-Control: no-cache\r\nContent-Length: 1\r\n\r\n");
  }
}

TEST(HttpRequestTest, ASessionIdOrHostCannotAddHeaderLines) {
  const std::string header = BuildRequestHeader("h\r\nX: 1", 80, "id\r\nX-Injected: 1", kOpNoop, 0);
  EXPECT_EQ(header.find("\r\nX"), std::string::npos);
  // Line breaks and spaces are dropped and the rest is kept, so the text stays inside its own
  // header line.
  EXPECT_NE(header.find("Cookie: JSESSIONID=idX-Injected:1\r\n"), std::string::npos);
  EXPECT_NE(header.find("Host: hX:1:80\r\n"), std::string::npos);
}

}  // namespace
}  // namespace orv
