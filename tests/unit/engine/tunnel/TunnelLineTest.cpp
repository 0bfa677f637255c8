#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/TunnelLine.h"
#include "engine/TunnelWatchdog.h"
#include "engine/TunnelWorker.h"
#include "tests/support/Times.h"

namespace orv {
namespace {

struct LineCase {
  std::string line;
  TunnelLine kind;
};

class TunnelLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(TunnelLineTest, ClassifiesTheWholeLine) {
  EXPECT_EQ(ClassifyTunnelLine(GetParam().line), GetParam().kind) << GetParam().line;
}

// Keywords match in any case but only as the whole line: a leading space, a missing or extra
// letter or a trailing "\r" makes the line unknown, and only the empty line is a keep-alive. The
// RSS row gives its length of 4 because a plain literal would stop at the zero byte and become
// "RSS", a valid keyword. The last row's literal is split because the E of "ESSAGE" is a hex digit
// and would otherwise be read as part of the escape before it.
INSTANTIATE_TEST_SUITE_P(
    Keywords, TunnelLineTest,
    ::testing::Values(
        LineCase{"", TunnelLine::kKeepAlive}, LineCase{"MESSAGE", TunnelLine::kMessage},
        LineCase{"message", TunnelLine::kMessage}, LineCase{"MeSsAgE", TunnelLine::kMessage},
        LineCase{"MESSAGE\r", TunnelLine::kUnknown}, LineCase{"\r", TunnelLine::kUnknown},
        LineCase{" MESSAGE", TunnelLine::kUnknown}, LineCase{"MESSAGES", TunnelLine::kUnknown},
        LineCase{"MESSAG", TunnelLine::kUnknown},
        LineCase{"configuration", TunnelLine::kConfiguration},
        LineCase{"Filter", TunnelLine::kFilter}, LineCase{"ACCOUNT", TunnelLine::kAccount},
        LineCase{"AccountStatus", TunnelLine::kAccountStatus}, LineCase{"rss", TunnelLine::kRss},
        LineCase{"NewsFlash", TunnelLine::kNewsFlash}, LineCase{"error", TunnelLine::kError},
        LineCase{"DESTROY", TunnelLine::kDestroy},
        LineCase{std::string("RSS\0", 4), TunnelLine::kUnknown},
        LineCase{"\xD0\x9C"
                 "ESSAGE",
                 TunnelLine::kUnknown}));

struct FetchCase {
  TunnelLine kind;
  std::int32_t category;
  std::int32_t operation;
  std::int32_t priority;
};

TEST(TunnelFetchEventTest, EachKeywordAsksForItsDownloadWithoutAWindow) {
  const std::vector<FetchCase> cases = {
      {TunnelLine::kMessage, kCatMail, kOpList, kPriorityPushedList},
      {TunnelLine::kConfiguration, kCatSyncConfig, kOpFetch, kPriorityNormal},
      {TunnelLine::kFilter, kCatFilter, kOpFetch, kPriorityNormal},
      {TunnelLine::kAccount, kCatAccount, kOpFetch, kPriorityNormal},
      {TunnelLine::kAccountStatus, kCatAccountStatus, kOpFetch, kPriorityNormal},
      {TunnelLine::kRss, kCatRss, kOpFetch, kPriorityNormal},
      {TunnelLine::kNewsFlash, kCatNewsFlash, kOpFetch, kPriorityNormal},
  };
  for (const auto& c : cases) {
    const auto event = FetchEventFor(c.kind);
    // Fatal, because the lines below dereference the event.
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->category, c.category);
    EXPECT_EQ(event->operation, c.operation);
    EXPECT_EQ(event->priority, c.priority);
    // Not every event has to be reportable, so the window is checked only on those that are; 0
    // means that no window is waiting for the result.
    if (const auto* reportable = dynamic_cast<const IReportableEvent*>(event.get())) {
      EXPECT_EQ(reportable->GetWindow(), 0u);
    }
  }
  // These kinds ask for no download and give null, so a caller has to test the result before
  // posting it.
  for (const auto kind :
       {TunnelLine::kKeepAlive, TunnelLine::kError, TunnelLine::kDestroy, TunnelLine::kUnknown}) {
    EXPECT_EQ(FetchEventFor(kind), nullptr);
  }
}

// What the cutter makes of a stream: each piece as text, complete (ended by
// a line feed) and whole (a line to act on).
std::vector<std::string> Cut(const std::string& stream) {
  TunnelLineCutter cutter;
  std::vector<std::string> pieces;
  for (const char byte : stream) {
    // Feed returns true only when a piece is ready. Bytes after the last line feed stay in the
    // cutter, so "no line feed yet" yields no pieces.
    if (!cutter.Feed(byte)) continue;
    const auto& piece = cutter.piece();
    pieces.push_back(piece.text + (piece.complete ? "|complete" : "") +
                     (piece.wholeLine ? "|whole" : ""));
  }
  return pieces;
}

// A piece comes out as soon as it reaches kLimit, before the cutter knows whether a line feed
// follows. A line of exactly kLimit bytes therefore gives a piece that is not complete, then an
// empty one that is complete but not whole. The longest line to act on has kLimit - 1 bytes. The
// RSS rows show that the line feed ends the cut line and the next line is whole again.
TEST(TunnelLineCutterTest, CutsAtLineFeedsAndTheLimitAndActsOnWholeLinesOnly) {
  const std::string limit(TunnelLineCutter::kLimit, 'a');
  const std::string over(TunnelLineCutter::kLimit + 72, 'b');
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"MESSAGE\n\n", {"MESSAGE|complete|whole", "|complete|whole"}},
      {"MESSAGE\r\n", {"MESSAGE\r|complete|whole"}},
      {limit + "\nRSS\n", {limit, "|complete", "RSS|complete|whole"}},
      {over + "\nRSS\n",
       {std::string(TunnelLineCutter::kLimit, 'b'), std::string(72, 'b') + "|complete",
        "RSS|complete|whole"}},
      {std::string(TunnelLineCutter::kLimit - 1, 'c') + "\n",
       {std::string(TunnelLineCutter::kLimit - 1, 'c') + "|complete|whole"}},
      {"no line feed yet", {}},
  };
  for (const auto& [stream, pieces] : cases) EXPECT_EQ(Cut(stream), pieces) << stream.size();
}

struct ProxyReplyCase {
  const char* line;
  bool established;
};

// The code 200 counts only in its place: after "HTTP/", digit, dot, digit and a single space, and
// followed by a space or the end of the line. A plain search for "200" would accept "502 Bad 200"
// and "2000 OK".
TEST(TunnelProxyReplyTest, OnlyAStatusLineOf200AcceptsTheConnect) {
  const std::vector<ProxyReplyCase> cases = {
      {"HTTP/1.1 200 Connection established", true},
      {"HTTP/1.0 200 OK", true},
      {"HTTP/1.1 200", true},
      {"HTTP/1.1 502 Bad 200", false},
      {"HTTP/1.1 403 Forbidden", false},
      {"HTTP/1.1 2000 OK", false},
      {"HTTP/1.1 20", false},
      {"HTTP/1.1  200 OK", false},
      {"HTTP/1.x 200 OK", false},
      {"HTTP/2 200 OK", false},
      {"http/1.1 200 OK", false},
      {" HTTP/1.1 200 OK", false},
      {"200 OK", false},
      {"XHTTP/1.1 200 OK", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsConnectEstablished(c.line), c.established) << c.line;
}

struct MinuteCase {
  int now;
  int last;
  bool silent;
};

TEST(TunnelMinuteRuleTest, ThreeMinutesApartModuloAnHour) {
  const std::vector<MinuteCase> cases = {
      {0, 0, false}, {2, 0, false}, {3, 0, true},   {59, 0, true},  {1, 59, false},
      {2, 59, true}, {0, 57, true}, {0, 58, false}, {10, 7, true},  {9, 7, false},
      {57, 0, true}, {0, 3, true},  {0, 2, true},   {58, 59, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SilentTooLong(test::TimeOfDay(0, c.now), test::TimeOfDay(0, c.last)), c.silent)
        << c.now << " - " << c.last;
  }
}

}  // namespace
}  // namespace orv
