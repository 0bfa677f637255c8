#include <gtest/gtest.h>

#include "base/Log.h"
#include "base/ReadAll.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"
#include "tests/unit/transport/TransportTestSupport.h"
#include "transport/Limits.h"
#include "transport/ResponseAssembler.h"

namespace orv {
namespace {

using Progress = ResponseAssembler::Progress;

class ResponseAssemblerTest : public ::testing::Test {
 protected:
  // Feeds `bytes` in pieces of `pieceSize` and returns the last progress.
  Progress FeedAll(const std::string& bytes, std::size_t pieceSize) {
    Progress progress = assembler_.progress();
    for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
      const std::string piece = bytes.substr(at, pieceSize);
      progress = assembler_.Feed(reinterpret_cast<const std::uint8_t*>(piece.data()),
                                 static_cast<int>(piece.size()));
    }
    return progress;
  }
  std::string Body() {
    auto body = assembler_.TakeBody();
    return body ? ReadAll(*body) : "<none>";
  }

  // Declared before log_, which is built from its path.
  test::TempDir dir_;
  test::LogScope log_{dir_.path()};
  ResponseAssembler assembler_;
};

TEST_F(ResponseAssemblerTest, ContentLengthIsReadInAnyCaseWithSpacesAfterTheColon) {
  // The last header holds a decoy: content-length inside the value of X-Note. Matching it there
  // would give a length of 3 and the body 012.
  const char* headers[] = {
      "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n",
      "HTTP/1.1 200 OK\r\ncontent-length:10\r\n\r\n",
      "HTTP/1.1 200 OK\r\nCONTENT-LENGTH:    10\r\nServer: x\r\n\r\n",
      "HTTP/1.1 200 OK\r\nX-Note: content-length: 3\r\ncOnTeNt-LeNgTh: \t10\r\n\r\n",
  };
  for (const char* header : headers) {
    SCOPED_TRACE(header);
    assembler_.Reset();
    EXPECT_EQ(FeedAll(std::string(header) + "0123456789", 1024), Progress::kComplete);
    EXPECT_EQ(Body(), "0123456789");
  }
}

TEST_F(ResponseAssemblerTest, BodyOverManyPiecesIsCompleteOnlyWithItsLastByte) {
  const std::string body = test::Pattern(5000);
  const std::string response = "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + body;
  EXPECT_EQ(FeedAll(response.substr(0, response.size() - 1), 7), Progress::kBody);
  // Asking too early gives null and must not disturb the 4999 bytes already held, since the whole
  // body is expected below.
  EXPECT_EQ(assembler_.TakeBody(), nullptr);
  EXPECT_EQ(FeedAll(response.substr(response.size() - 1), 7), Progress::kComplete);
  EXPECT_EQ(Body(), body);
}

TEST_F(ResponseAssemblerTest, HeaderSpanningPiecesIsCollected) {
  const std::string response = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc";
  // The header is 38 bytes long, so pieces of 38 put the body in a piece of its own. Pieces of 17
  // end after the status line and then right after the digit 3, before its line break. Single
  // bytes split every delimiter.
  for (const std::size_t piece : {1u, 2u, 3u, 17u, 38u}) {
    SCOPED_TRACE(piece);
    assembler_.Reset();
    EXPECT_EQ(FeedAll(response, piece), Progress::kComplete);
    EXPECT_EQ(Body(), "abc");
  }
}

TEST_F(ResponseAssemblerTest, WithoutContentLengthTheFirstPieceIsTheWholeBody) {
  EXPECT_EQ(FeedAll("HTTP/1.1 200 OK\r\n\r\nSMxyz", 1024), Progress::kComplete);
  EXPECT_EQ(Body(), "SMxyz");
}

TEST_F(ResponseAssemblerTest, BytesBeyondContentLengthAreNotKept) {
  EXPECT_EQ(FeedAll("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nabEXTRA", 1024),
            Progress::kComplete);
  EXPECT_EQ(Body(), "ab");
}

TEST_F(ResponseAssemblerTest, ContentLengthAboveTheLimitFailsBeforeAnyBodyIsKept) {
  // The limit itself is accepted and stays in kBody, because only two body bytes have arrived. One
  // more fails on the header alone. The last value does not fit in 64 bits, so it must be refused
  // and not wrap round to a small length.
  const struct {
    std::string length;
    bool fails;
  } cases[] = {
      {std::to_string(kMaxBodyBytes), false},
      {std::to_string(kMaxBodyBytes + 1), true},
      {"999999999999999", true},
      {"99999999999999999999999", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    assembler_.Reset();
    const Progress progress =
        FeedAll("HTTP/1.1 200 OK\r\nContent-Length: " + c.length + "\r\n\r\nSM", 1024);
    EXPECT_EQ(progress, c.fails ? Progress::kFailed : Progress::kBody);
    EXPECT_EQ(assembler_.failure(), c.fails ? E_WRONG_RESPONSE : S_OK);
  }
  EXPECT_NE(test::LogOf(dir_.path()).find("Content-Length above the limit"), std::string::npos);
}

TEST_F(ResponseAssemblerTest, HeaderWithoutBlankLineFailsAtTheLimit) {
  // The status line adds 17 bytes to the filler, which takes the header past the limit with no
  // blank line in sight.
  const std::string endless = "HTTP/1.1 200 OK\r\n" + std::string(kMaxResponseHeaderBytes, 'x');
  EXPECT_EQ(FeedAll(endless, 1024), Progress::kFailed);
  EXPECT_EQ(assembler_.failure(), E_WRONG_RESPONSE);
  EXPECT_NE(test::LogOf(dir_.path()).find("without its blank line"), std::string::npos);
  // Later pieces are ignored, a reset starts afresh.
  EXPECT_EQ(FeedAll("HTTP/1.1 200 OK\r\n\r\n", 1024), Progress::kFailed);
  assembler_.Reset();
  EXPECT_EQ(FeedAll("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nz", 1024), Progress::kComplete);
  EXPECT_EQ(Body(), "z");
}

}  // namespace
}  // namespace orv
