// Parsers of outside input, table-driven: HTTP heads, the service's head
// rules, tunnel request lines, tickets, addresses and command-line values.
#include <gtest/gtest.h>

#include "service/base/Endpoint.h"
#include "service/cli/CommandLine.h"
#include "service/cli/UpgradeCommand.h"
#include "service/families/Keywords.h"
#include "service/families/Ticket.h"
#include "service/mail/MailParser.h"
#include "service/mail/SentMessage.h"
#include "service/net/HttpReader.h"
#include "service/net/HttpRequest.h"
#include "service/net/ServiceHead.h"
#include "service/net/SessionCheck.h"
#include "service/net/TunnelRequest.h"

namespace orv::service {
namespace {

// Literal input goes straight to the parsers, without a running service, and both the verdict and
// the value or fault they give are compared. Most of them return a bool and fill out parameters,
// so for refused input the tables check the status or the fault text instead of the value.
// HttpReader keeps state between calls: bytes are appended to its buffer, Head is called until it
// is done, and Body and Ended continue from what is left there.
TEST(HttpHeadTest, ClientHeadIsReadWithLowerCaseNames) {
  HttpRequest request;
  HttpFailure failure;
  ASSERT_TRUE(
      ParseHttpHead("POST http://h:8/mxml.groovy HTTP/1.1\r\nAccept: */*\r\nHost: h:8\r\n"
                    "Cookie: JSESSIONID=abc\r\nCache-Control: no-cache\r\nContent-Length:   12  ",
                    HttpLimits{}, request, failure));
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "http://h:8/mxml.groovy");
  ASSERT_NE(request.Find("content-length"), nullptr);
  EXPECT_EQ(*request.Find("content-length"), "12");
  EXPECT_EQ(request.headers.size(), 5u);
}

TEST(HttpHeadTest, TooManyHeadersAreRefused) {
  std::string head = "POST / HTTP/1.1";
  // 65 headers are over the default limit, and the answer is 431, HTTP's status for header fields
  // that are too large.
  for (int i = 0; i < 65; ++i) head += "\r\nX-" + std::to_string(i) + ": y";
  HttpRequest request;
  HttpFailure failure;
  EXPECT_FALSE(ParseHttpHead(head, HttpLimits{}, request, failure));
  EXPECT_EQ(failure.status, 431);
}

TEST(ServiceHeadTest, TargetMustNameTheResource) {
  // The path must match exactly, in case and without a query. The absolute form needs the http
  // scheme and a host that is not empty, and a path without its leading slash is refused.
  struct Case {
    const char* target;
    bool accepted;
  } cases[] = {{"/mxml.groovy", true},
               {"http://127.0.0.1:8080/mxml.groovy", true},
               {"http://service.example/mxml.groovy", true},
               {"http:///mxml.groovy", false},
               {"http://h/mxml.groovy?x=1", false},
               {"http://h/mxml.groovyx", false},
               {"https://h/mxml.groovy", false},
               {"/MXML.groovy", false},
               {"mxml.groovy", false}};
  for (const Case& c : cases) EXPECT_EQ(IsServiceTarget(c.target), c.accepted) << c.target;
}

TEST(ServiceHeadTest, ContentLengthIsBoundedByTheLimit) {
  HttpLimits limits;
  limits.maxBodyBytes = 1000;
  // The limit itself is still accepted, one byte more is 413. The longest number is 2 to the power
  // of 64: it must count as too large and not wrap round to 0, which would be accepted. A sign, a
  // letter or an empty value is 400, since only digits make a length.
  struct Case {
    const char* length;
    int status;  // 0: accepted
  } cases[] = {{"0", 0},     {"1000", 0}, {"1001", 413}, {"18446744073709551616", 413},
               {"12a", 400}, {"", 400},   {"+5", 400}};
  for (const Case& c : cases) {
    HttpRequest request;
    request.method = "POST";
    request.target = "/mxml.groovy";
    request.headers = {{"host", "h"}, {"content-length", c.length}};
    std::size_t length = 0;
    HttpFailure failure;
    EXPECT_EQ(CheckServiceHead(request, limits, length, failure), c.status == 0) << c.length;
    // For an accepted head the status has to stay 0, so the same column serves both outcomes.
    EXPECT_EQ(failure.status, c.status) << c.length;
  }
}

TEST(SessionCookieTest, JsessionidIsFoundAmongOtherCookies) {
  // The cookie may stand among others or in a second Cookie header, but its name must match whole,
  // so XJSESSIONID does not count. An empty value is still a cookie that was found: the result is
  // true with an empty id, unlike the null cases.
  struct Case {
    std::vector<HttpHeader> headers;
    const char* id;  // null: none
  } cases[] = {
      {{{"cookie", "JSESSIONID=abc"}}, "abc"},
      {{{"cookie", "a=1; JSESSIONID=def; b=2"}}, "def"},
      {{{"cookie", "a=1"}, {"cookie", "JSESSIONID=ghi"}}, "ghi"},
      {{{"cookie", "XJSESSIONID=abc"}}, nullptr},
      {{{"set-cookie", "JSESSIONID=abc"}}, nullptr},
      {{{"cookie", "JSESSIONID="}}, ""},
  };
  for (const Case& c : cases) {
    HttpRequest request;
    request.headers = c.headers;
    std::string id;
    EXPECT_EQ(FindSessionCookie(request, id), c.id != nullptr);
    if (c.id != nullptr) {
      EXPECT_EQ(id, c.id);
    }
  }
}

TEST(TunnelRequestTest, ClientLinesGiveTheSessionId) {
  // The id may come before or after other parameters, and the line may lack the HTTP version, but
  // a version that is present must be a known one. The method is matched with its case, and an
  // empty id is refused.
  struct Case {
    const char* line;
    const char* id;  // null: refused
  } cases[] = {{"GET /tunnel.groovy?sessionid=abc", "abc"},
               {"GET /tunnel.groovy?sessionid=abc&nettype=proxy", "abc"},
               {"GET /tunnel.groovy?nettype=proxy&sessionid=abc", "abc"},
               {"GET /tunnel.groovy?sessionid=abc HTTP/1.1", "abc"},
               {"GET /tunnel.groovy?sessionid=", nullptr},
               {"GET /tunnel.groovy?", nullptr},
               {"get /tunnel.groovy?sessionid=abc", nullptr},
               {"GET /tunnel.groovy?sessionid=abc HTTP/9", nullptr},
               // Bytes that a JSESSIONID cookie cannot carry.
               {"GET /tunnel.groovy?sessionid=ab\xff", nullptr},
               {"GET /tunnel.groovy?sessionid=ab\x01", nullptr},
               {"GET /tunnel.groovy?sessionid=a;b", nullptr},
               {"GET /tunnel.groovy?sessionid=a\"b", nullptr},
               {"GET /tunnel.groovy?sessionid=a,b", nullptr},
               {"GET /tunnel.groovy?sessionid=a\\b", nullptr}};
  for (const Case& c : cases) {
    std::string id;
    std::string fault;
    EXPECT_EQ(ParseTunnelRequest(c.line, id, fault), c.id != nullptr) << c.line;
    if (c.id != nullptr) {
      EXPECT_EQ(id, c.id);
    } else {
      // A refusal has to come with a reason.
      EXPECT_FALSE(fault.empty());
    }
  }
}

TEST(TunnelRequestTest, NulByteInTheSessionIdIsRefused) {
  std::string id;
  std::string fault;
  // The length of 34 is given because a view made from the literal alone would end at the zero
  // byte: 29 bytes up to the equals sign, then "ab", the zero byte and "cd".
  EXPECT_FALSE(
      ParseTunnelRequest(std::string_view("GET /tunnel.groovy?sessionid=ab\0cd", 34), id, fault));
  // The text is checked so that the refusal is known to come from the byte in the id and not from
  // another rule.
  EXPECT_NE(fault.find("a cookie cannot carry"), std::string::npos) << fault;
}

// The head as it arrives, in pieces of every size: the same head, the same
// rest, whatever the pieces.
TEST(HttpReaderTest, HeadIsTakenFromPiecesOfAnySize) {
  const std::string head = "POST /mxml.groovy HTTP/1.1\r\nHost: a\r\nContent-Length: 4";
  const std::string bytes = head + "\r\n\r\nbody";
  // Piece sizes run from single bytes, which split each line end and the blank line, up to the
  // whole input in one go.
  for (std::size_t piece = 1; piece <= bytes.size(); ++piece) {
    HttpLimits limits;
    HttpReader reader(limits);
    std::string got;
    std::string body;
    HttpFailure failure;
    ReadState state = ReadState::kMore;
    std::size_t at = 0;
    // The step is added even after the piece that completes the head, so `at` is then the first
    // byte not yet handed over.
    for (; at < bytes.size() && state == ReadState::kMore; at += piece) {
      reader.Buffer().append(bytes.substr(at, piece));
      state = reader.Head(got, failure);
    }
    ASSERT_EQ(state, ReadState::kDone) << piece;
    EXPECT_EQ(got, head);
    // With large pieces `at` may lie beyond the end, where substr would throw; in that case
    // everything is in the buffer already.
    if (at < bytes.size()) reader.Buffer().append(bytes.substr(at));
    // The body may have come partly or wholly with the last piece of the head. Body has to use
    // those bytes and not wait for four new ones.
    EXPECT_EQ(reader.Body(4, body, failure), ReadState::kDone);
    EXPECT_EQ(body, "body");
  }
}

TEST(HttpReaderTest, HeadRulesAndEndsOfTheStream) {
  HttpLimits limits;
  // Small enough for the 40 letters in the third case to overrun it, while the others stay below.
  limits.maxHeadBytes = 32;
  // A bare LF fails at once, even when proper line ends follow. The oversized head has no blank
  // line yet and is refused without waiting for one. A CR at the very end may be the first half of
  // a line end, so the reader asks for more instead of failing.
  struct Case {
    std::string bytes;
    ReadState state;
    int status;
    const char* fault;
  } cases[] = {
      {"POST / HTTP/1.1\nHost: a\r\n\r\n", ReadState::kFailed, 400, "bare LF"},
      {"\n", ReadState::kFailed, 400, "bare LF"},
      {"POST / HTTP/1.1\r\nX: " + std::string(40, 'x'), ReadState::kFailed, 431,
       "request head exceeds 32 bytes"},
      {"POST / HTTP/1.1\r\nHost: a\r", ReadState::kMore, 0, ""},
  };
  for (const Case& c : cases) {
    HttpReader reader(limits);
    reader.Buffer() = c.bytes;
    std::string head;
    HttpFailure failure;
    EXPECT_EQ(reader.Head(head, failure), c.state) << c.bytes;
    EXPECT_EQ(failure.status, c.status) << c.bytes;
    EXPECT_NE(failure.what.find(c.fault), std::string::npos) << failure.what;
  }
  HttpReader silent(limits);
  // A connection closed before its first byte leaves nothing to answer, so status and text stay
  // empty. Silence until the timeout is different and gives 408.
  EXPECT_EQ(silent.Ended(StreamEnd::kClosed).status, 0) << "a probe that says nothing";
  EXPECT_TRUE(silent.Ended(StreamEnd::kClosed).what.empty());
  EXPECT_EQ(silent.Ended(StreamEnd::kTimeout).status, 408);
  HttpReader body(limits);
  body.Buffer() = "POST / HTTP/1.1\r\n\r\nabc";
  std::string head;
  std::string content;
  HttpFailure failure;
  ASSERT_EQ(body.Head(head, failure), ReadState::kDone);
  EXPECT_EQ(body.Body(10, content, failure), ReadState::kMore);
  // The three bytes behind the head already count towards the body, so 7 of the 10 are still
  // wanted.
  EXPECT_EQ(body.Wanted(), 7u);
  EXPECT_EQ(body.Ended(StreamEnd::kClosed).what, "http: body truncated: 3 of 10 bytes");
}

TEST(TicketTest, FormOfTheClientsTicketIsChecked) {
  // Fourteen digits of date and time are followed by three more, or by four that do not start with
  // zero: 999 and 1000 pass, 0999, 99 and 99999 do not. The date must exist, so 29 February passes
  // in 2028 but not in 2026, and month 13, hour 24, minute 60 and a year before 1970 are refused.
  struct Case {
    const char* ticket;
    bool accepted;
  } cases[] = {
      {"20260101120000000", true},    {"20260101120000999", true},   {"202601011200001000", true},
      {"202601011200009999", true},   {"202601011200000999", false}, {"2026010112000099", false},
      {"2026010112000099999", false}, {"20261301120000123", false},  {"20260229120000123", false},
      {"20280229120000123", true},    {"20260101240000123", false},  {"20260101126000123", false},
      {"19690101120000123", false},   {"2026-101120000123", false}};
  for (const Case& c : cases) {
    std::int64_t ms = 0;
    EXPECT_EQ(ParseTicket(c.ticket, ms), c.accepted) << c.ticket;
  }
  std::int64_t ms = 0;
  ASSERT_TRUE(ParseTicket("19700101000001123", ms));
  // One second after the epoch gives 1000: the last three digits, 123, are not added to the time.
  EXPECT_EQ(ms, 1000);
}

TEST(EndpointTest, OnlyLoopbackAddressesAreAccepted) {
  // Other addresses of the 127 range pass too, but the name localhost does not, nor does a missing
  // host or port. Port 0 is valid, while 65536 no longer fits in 16 bits. The port is compared for
  // accepted rows alone; the 0 in the others is a filler.
  struct Case {
    const char* text;
    bool accepted;
    std::uint16_t port;
  } cases[] = {{"127.0.0.1:8080", true, 8080},   {"127.0.0.2:0", true, 0},
               {"127.0.0.1:65535", true, 65535}, {"127.0.0.1:65536", false, 0},
               {"0.0.0.0:80", false, 0},         {"10.0.0.1:80", false, 0},
               {"localhost:80", false, 0},       {"127.0.0.1", false, 0},
               {"127.0.0.1:", false, 0},         {":80", false, 0},
               {"127.0.0.1:8x", false, 0}};
  for (const Case& c : cases) {
    Endpoint endpoint;
    std::string error;
    EXPECT_EQ(ParseEndpoint(c.text, endpoint, error), c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_EQ(endpoint.port, c.port);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(KeywordTest, KeywordsAreMatchedWithoutCase) {
  std::string canonical;
  EXPECT_TRUE(CanonicalKeyword("message", canonical));
  EXPECT_EQ(canonical, "MESSAGE");
  EXPECT_TRUE(CanonicalKeyword("AccountStatus", canonical));
  EXPECT_EQ(canonical, "ACCOUNTSTATUS");
  EXPECT_FALSE(CanonicalKeyword("PIM", canonical));
  // The whole text has to match; a carriage return at the end is not trimmed away.
  EXPECT_FALSE(CanonicalKeyword("MESSAGE\r", canonical));
}

TEST(CommandLineTest, OptionsValuesAndFlagsAreSplit) {
  ParsedArgs parsed;
  std::string error;
  ASSERT_TRUE(ParseArgs({"add", "--data", "/d", "--must", "alice_01", "--password=p=q"},
                        {{"data", true}, {"password", true}, {"must", false}}, parsed, error));
  EXPECT_EQ(parsed.positional, (std::vector<std::string>{"add", "alice_01"}));
  EXPECT_EQ(*parsed.Value("data"), "/d");
  EXPECT_EQ(*parsed.Value("password"), "p=q");
  EXPECT_TRUE(parsed.Flag("must"));
}

TEST(CommandLineTest, WrongOptionsAreNamed) {
  // A repeated option is an error, so the second value does not silently replace the first. A word
  // with a single dash is treated as an unknown option and not as a positional argument.
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {{{"--nope"}, "unknown option '--nope'"},
               {{"--data"}, "'--data' needs a value"},
               {{"--data", "a", "--data", "b"}, "given twice"},
               {{"--must=1"}, "takes no value"},
               {{"-x"}, "unknown option '-x'"}};
  for (const Case& c : cases) {
    ParsedArgs parsed;
    std::string error;
    EXPECT_FALSE(ParseArgs(c.args, {{"data", true}, {"must", false}}, parsed, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(CommandLineTest, SecondsAcceptFractions) {
  std::int64_t ms = 0;
  EXPECT_TRUE(ParseSeconds("0.2", 100, ms));
  EXPECT_EQ(ms, 200);
  EXPECT_TRUE(ParseSeconds("60", 100, ms));
  EXPECT_EQ(ms, 60000);
  // "1e9" and "nan" are numbers to C's strtod but are refused here, as are zero, negative values
  // and a number with a unit behind it.
  for (const char* bad : {"0", "-1", "abc", "", "1e9", "nan", "5s"}) {
    EXPECT_FALSE(ParseSeconds(bad, 100, ms)) << bad;
  }
}

TEST(UpgradeUrlTest, OnlyWebAddressesAreAnnounced) {
  EXPECT_TRUE(ValidUpgradeUrl("https://example.org/orvantide.cab"));
  EXPECT_TRUE(ValidUpgradeUrl("http://127.0.0.1:8080/o.cab"));
  // The scheme must be http or https, something has to follow it, and a blank or line break makes
  // the address invalid.
  for (const char* bad : {"ftp://x/y", "file:///etc/passwd", "https://", "javascript:alert(1)",
                          "https://a b", "https://a\nb"}) {
    EXPECT_FALSE(ValidUpgradeUrl(bad)) << bad;
  }
}

TEST(DeliveredMailTest, AttachmentNamesHaveNoControlCharactersAndNoPath) {
  // An embedded message is named after its subject; a part after its
  // file name. ESC, BEL, DEL and path separators reach neither.
  const std::string message =
      "Subject: outer\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=b\r\n\r\n"
      "--b\r\nContent-Type: text/plain\r\n\r\nhi\r\n"
      "--b\r\nContent-Type: message/rfc822\r\n\r\n"
      "Subject: =?utf-8?Q?a=1B[31m=07b=7F/../c\\d?=\r\n\r\ninner\r\n"
      "--b\r\nContent-Type: application/octet-stream\r\n"
      "Content-Disposition: attachment; filename*=utf-8''..%2Fx%5Cy.bin\r\n\r\ndata\r\n"
      "--b--\r\n";
  Mail mail;
  ASSERT_TRUE(ParseDeliveredMail(message, mail));
  ASSERT_EQ(mail.attachments.size(), 2u);
  EXPECT_EQ(mail.attachments[0].fileName, "a [31m b _.._c_d.eml");
  EXPECT_EQ(mail.attachments[0].summary, "message/rfc822");
  EXPECT_EQ(mail.attachments[1].fileName, ".._x_y.bin");
}

TEST(SentMailTest, TheBodyArrivesWholeWithNulBytesAndAsUtf8) {
  SentMail mail;
  mail.to = "b@example.org";
  mail.body = std::string("\xC3\xBF before\0after\n", 16);
  BuiltMessage built;
  ASSERT_TRUE(BuildSentMessage(mail, built));
  EXPECT_NE(built.bytes.find("charset=utf-8"), std::string::npos) << built.bytes;
  Mail delivered;
  ASSERT_TRUE(ParseDeliveredMail(built.bytes, delivered));
  EXPECT_EQ(delivered.body, mail.body);
}

}  // namespace
}  // namespace orv::service
