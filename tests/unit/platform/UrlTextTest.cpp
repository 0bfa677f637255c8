/*
 * Checks the text filters for addresses and request-line parts: IsWebUrl judges a whole address by
 * scheme, content and length, IsToken refuses a text holding spaces or control bytes, and
 * TokenBytesOf keeps such a text but drops those bytes. The tests call them directly with literal
 * inputs and share no state.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/UrlText.h"

namespace orv {
namespace {

struct UrlCase {
  const char* url;
  bool web;
};

TEST(UrlTextTest, OnlyPlainWebAddressesAreAccepted) {
  const UrlCase cases[] = {
      {"http://example.com/orvantide.cab", true},
      {"HTTPS://example.com/new?v=4.2", true},
      {"hTtP://x", true},
      {"", false},
      {"http://", false},
      {"https:/example.com", false},
      {"ftp://example.com/file", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"--help", false},
      {" http://example.com", false},
      {"http://example.com/a b", false},
      {"http://example.com/\nx", false},
      {"http://example.com/\tx", false},
      {"http://example.com/\x7f", false},
  };
  for (const UrlCase& c : cases) EXPECT_EQ(IsWebUrl(c.url), c.web) << c.url;
}

TEST(UrlTextTest, SchemesAndLengthAreTheCallersChoice) {
  EXPECT_TRUE(IsWebUrl("HTTP://10.0.0.172/", WebSchemes::kHttp));
  EXPECT_FALSE(IsWebUrl("https://10.0.0.172/", WebSchemes::kHttp));
  // The prefix has 19 characters, so 1005 letters make exactly 1024. The limit is inclusive: one
  // more letter fails it, while the same 1025 characters pass under the default limit.
  const std::string url = "http://example.com/" + std::string(1024 - 19, 'a');
  EXPECT_TRUE(IsWebUrl(url, WebSchemes::kHttpOrHttps, 1024));
  EXPECT_FALSE(IsWebUrl(url + "a", WebSchemes::kHttpOrHttps, 1024));
  EXPECT_TRUE(IsWebUrl(url + "a"));
}

TEST(UrlTextTest, TokensRefuseTextsThatWouldChangeARequestLine) {
  EXPECT_TRUE(IsToken("0123ABCDEF.node1"));
  EXPECT_TRUE(IsToken("mail.example.com"));
  EXPECT_FALSE(IsToken("abc\r\nHost: evil"));
  EXPECT_FALSE(IsToken("abc\n"));
  EXPECT_FALSE(IsToken("a b"));
  EXPECT_FALSE(IsToken(std::string("a\0b", 3)));
  EXPECT_FALSE(IsToken("a\x7F"));
}

TEST(UrlTextTest, TokenBytesOfDropsSpacesAndControlCharacters) {
  EXPECT_EQ(TokenBytesOf("evil.example\r\nX-Injected: 1"), "evil.exampleX-Injected:1");
  // The explicit length of 6 keeps the bytes after the NUL, which a plain literal would cut off.
  EXPECT_EQ(TokenBytesOf(std::string("a\0b\x7F\tc", 6)), "abc");
  EXPECT_EQ(TokenBytesOf("\xE5\xA2\xA8"), "\xE5\xA2\xA8");
}

}  // namespace
}  // namespace orv
