// HTML mail rendered as the text a reader sees.
#include <gtest/gtest.h>

#include <string>

#include "store/HtmlText.h"

namespace orv::mime {
namespace {

TEST(HtmlTextTest, TheTextOfHtmlIsWhatAReaderSees) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"<p>Hello <b>world</b></p><p>周末见</p>", "Hello world\n\n周末见\n"},
      {"<html><head><title>t</title><style>p{}</style></head><body>a<br>b<script>x()</script>"
       "</body></html>",
       "a\nb\n"},
      {"<ul><li>one</li><li>two</li></ul>", "* one\n* two\n"},
      {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a b\nc\n"},
      {"x &amp; y &lt;z&gt; &nbsp;1",
       "x & y <z> \xC2\xA0"
       "1\n"},
      {"<a href=\"https://example.org/\">site</a> <a href=\"https://a.b/\">https://a.b/</a>",
       "site <https://example.org/> https://a.b/\n"},
      {"<a href=\"javascript:x()\">no</a>", "no\n"},
      {"  spread\n\n  over   lines ", "spread over lines\n"},
      {"<p>unclosed <b>tags", "unclosed tags\n"},
  };
  for (const auto& [html, text] : cases) EXPECT_EQ(HtmlToText(html), text) << html;
}

}  // namespace
}  // namespace orv::mime
