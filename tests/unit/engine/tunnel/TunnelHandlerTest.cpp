// The tunnel against a scripted service: request lines, keyword lines,
// "ERROR", "DESTROY" and the WAP gateway's proxy.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "events/Messages.h"
#include "tests/support/RecordingTarget.h"
#include "tests/unit/engine/tunnel/TunnelFixture.h"

namespace orv {
namespace {

using test::PostedEvent;

class TunnelHandlerTest : public test::TunnelFixture {
 protected:
  // Starts the tunnel with `sessionId` and accepts its connection.
  std::unique_ptr<test::PeerConnection> StartConnected(const std::string& sessionId) {
    StartAndSettle(sessionId, 1);  // the watchdog's first wait
    auto connection = peer_.Accept();
    EXPECT_NE(connection, nullptr);
    return connection;
  }
};

const PostedEvent kPushedList{kCatMail, kOpList, kPriorityPushedList, 0};
const PostedEvent kFetchFilter{kCatFilter, kOpFetch, kPriorityNormal, 0};

TEST_F(TunnelHandlerTest, DirectRequestLineNamesTheSessionAndNothingElse) {
  MakeTunnel(peer_.port());
  auto service = StartConnected("7F3A-session-0042");
  ASSERT_NE(service, nullptr);
  const std::string line = "GET /tunnel.groovy?sessionid=7F3A-session-0042\r\n";
  EXPECT_EQ(service->ReadUntil("\r\n"), line);
  // The line is counted once it has gone out; over loopback it has then
  // arrived, and so would have anything sent before it was counted.
  EXPECT_TRUE(test::Eventually([&] { return FluxOut() == 88 + line.size() + 40; }));
  EXPECT_EQ(service->ReadUntil("\n", 0), "");  // no version, no header lines
  EXPECT_EQ(FluxIn(), 88u + 40u);
  tunnel_.reset();
  EXPECT_TRUE(LogHas("开启Tunnel线程"));
  EXPECT_FALSE(LogHas("7F3A-session-0042"));
}

TEST_F(TunnelHandlerTest, ServiceHostNameIsResolved) {
  settings_.Lock()->user.server = "localhost";
  MakeTunnel(peer_.port());
  auto service = StartConnected("S1");
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(service->ReadUntil("\r\n"), "GET /tunnel.groovy?sessionid=S1\r\n");
  EXPECT_TRUE(LogHas("域名解析成功，联网，返回码：0"));
}

TEST_F(TunnelHandlerTest, KeywordLinesPostTheirEventsWhateverTheirCase) {
  MakeTunnel(peer_.port());
  auto service = StartConnected("S1");
  ASSERT_NE(service, nullptr);
  service->ReadUntil("\r\n");
  service->Write(
      "message\nMESSAGE\r\nCONFIGURATION\nFilter\nACCOUNT\nAccountStatus\nrss\nNEWSFLASH\n"
      "hello\n MESSAGE\nMESSAGE\n");
  ASSERT_TRUE(reporter_.AwaitCount(8));
  const std::vector<PostedEvent> expected = {
      kPushedList,
      {kCatSyncConfig, kOpFetch, kPriorityNormal, 0},
      kFetchFilter,
      {kCatAccount, kOpFetch, kPriorityNormal, 0},
      {kCatAccountStatus, kOpFetch, kPriorityNormal, 0},
      {kCatRss, kOpFetch, kPriorityNormal, 0},
      {kCatNewsFlash, kOpFetch, kPriorityNormal, 0},
      kPushedList,
  };
  EXPECT_EQ(reporter_.events(), expected);
  EXPECT_TRUE(LogHas("Tunnel String in buffer:hello"));
  EXPECT_EQ(reporter_.accepted(), 1);  // once, at the first keyword
}

// The receiver hears that the service accepts the session from the first
// keyword or keep-alive line; unknown lines and "ERROR" are no such word.
TEST_F(TunnelHandlerTest, TheFirstKnownLineTellsThatTheSessionIsAccepted) {
  MakeTunnel(peer_.port());
  auto service = StartConnected("S1");
  ASSERT_NE(service, nullptr);
  service->ReadUntil("\r\n");
  service->Write("HTTP/1.1 200 OK\r\n\r\nERRORS\n");
  ASSERT_TRUE(test::Eventually([&] { return LogHas("Tunnel String in buffer:ERRORS"); }));
  EXPECT_EQ(reporter_.accepted(), 0);  // the status line, "\r" and "ERRORS" are unknown
  service->Write("\nMESSAGE\n");       // a keep-alive, then a keyword
  ASSERT_TRUE(reporter_.AwaitCount(1));
  EXPECT_EQ(reporter_.accepted(), 1);
  StopPromptly();
}

TEST_F(TunnelHandlerTest, LineLongerThanTheLimitMatchesNothingNotEvenItsTail) {
  MakeTunnel(peer_.port());
  auto service = StartConnected("S1");
  ASSERT_NE(service, nullptr);
  service->ReadUntil("\r\n");
  const std::uint64_t before = 88 + 40;  // the connection and the request line
  ASSERT_TRUE(AwaitFluxIn(before));
  service->Write(std::string(128, 'x') + "MESSAGE\n" + std::string(128, 'y') + "\nFILTER\n");
  ASSERT_TRUE(reporter_.AwaitCount(1));
  ASSERT_TRUE(AwaitFluxIn(before + 128 + 8 + 128 + 1 + 7));
  EXPECT_EQ(reporter_.events(), std::vector<PostedEvent>{kFetchFilter});
}

TEST_F(TunnelHandlerTest, ErrorLinePostsALoginAndEndsTheThreadWithItsWatchdog) {
  MakeTunnel(peer_.port());
  auto service = StartConnected("S1");
  ASSERT_NE(service, nullptr);
  service->ReadUntil("\r\n");
  service->Write("ERROR\nMESSAGE\n");
  ASSERT_TRUE(reporter_.AwaitCount(1));
  EXPECT_TRUE(service->AwaitClosedByClient());
  EXPECT_EQ(reporter_.events(),
            (std::vector<PostedEvent>{{kCatSession, kOpLogin, kPriorityLogin, 0}}));
  EXPECT_EQ(reporter_.loginUsers(), std::vector<std::string>{"alice"});
  EXPECT_EQ(reporter_.accepted(), 0);  // refused before anything else came
  // Neither the tunnel thread nor its watchdog waits any longer.
  EXPECT_TRUE(test::Eventually([&] { return clock_->Waiters() == 0; }));
  clock_->Advance(200'000);
  // The login is posted after the thread has left its loop: it connects no
  // more.
  EXPECT_FALSE(peer_.HasPendingConnection());
  EXPECT_FALSE(LogHas("进入 TunnelHandler 主循环出错退出"));
  EXPECT_FALSE(LogHas("pa55-word"));

  // The login that follows starts the tunnel again, with the new session.
  StartAndSettle("S2", 1);
  auto again = peer_.Accept();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->ReadUntil("\r\n"), "GET /tunnel.groovy?sessionid=S2\r\n");
  StopPromptly();
  EXPECT_TRUE(again->AwaitClosedByClient());
  EXPECT_EQ(reporter_.events().size(), 1u);
}

TEST_F(TunnelHandlerTest, DestroyPostsTheResetWithoutWaitingForTheMainWindow) {
  std::promise<void> answer;
  std::shared_future<void> answered = answer.get_future().share();
  test::RecordingTarget mainWindow(kMainWindowClass,
                                   [answered](std::uint32_t, MessageParam, MessageParam) {
                                     answered.wait();  // the main window is busy with the reset
                                     return MessageParam{0};
                                   });
  MakeTunnel(peer_.port());
  auto service = StartConnected("S1");
  ASSERT_NE(service, nullptr);
  service->ReadUntil("\r\n");
  service->Write("DESTROY\nMESSAGE\n");
  // The line after DESTROY is handled while the main window is still busy.
  const bool listed = reporter_.AwaitCount(1);
  answer.set_value();
  EXPECT_TRUE(listed);
  ASSERT_TRUE(test::Eventually([&] { return mainWindow.messages(UM_RESET).size() == 1; }));
  EXPECT_EQ(mainWindow.messages(UM_RESET)[0].wParam, 0);
  EXPECT_EQ(mainWindow.messages(UM_RESET)[0].lParam, 0);
  StopPromptly();
}

TEST_F(TunnelHandlerTest, ProxyConnectThenRequestLineThroughIt) {
  UseProxy("mail.example.com");
  MakeTunnel(443, peer_.port());
  auto proxy = StartConnected("S1");
  ASSERT_NE(proxy, nullptr);
  const std::string connect =
      "CONNECT mail.example.com:443 HTTP/1.1\r\nUser-Agent: Orvantide Client\r\n\r\n";
  EXPECT_EQ(proxy->ReadUntil("\r\n\r\n"), connect);
  proxy->Write("HTTP/1.1 200 Connection established\r\n\r\n");
  const std::string line = "GET /tunnel.groovy?sessionid=S1&nettype=proxy\r\n";
  EXPECT_EQ(proxy->ReadUntil("\r\n"), line);
  proxy->Write("MESSAGE\n");
  ASSERT_TRUE(reporter_.AwaitCount(1));
  EXPECT_EQ(reporter_.events(), std::vector<PostedEvent>{kPushedList});
  EXPECT_EQ(FluxOut(), 88 + connect.size() + 40 + 40 + line.size() + 40);
  EXPECT_EQ(FluxIn(), 88u + 40 + 40 + 40 + 2 + 8);  // the proxy's blank line, then MESSAGE
}

TEST_F(TunnelHandlerTest, ProxyAnswerWithout200IsAFailedAttempt) {
  UseProxy("mail.example.com");
  MakeTunnel(443, peer_.port());
  auto proxy = StartConnected("S1");
  ASSERT_NE(proxy, nullptr);
  proxy->ReadUntil("\r\n\r\n");
  const auto begun = clock_->WaitsBegun();
  proxy->Write("HTTP/1.1 403 Forbidden\r\n\r\n");
  std::string rest;
  EXPECT_TRUE(proxy->AwaitClosedByClient(&rest));
  EXPECT_EQ(rest, "");  // no request line
  ASSERT_TRUE(clock_->AwaitWaitsBegun(begun + 1));
  EXPECT_FALSE(peer_.HasPendingConnection());  // the second attempt waits 15 s
  EXPECT_TRUE(LogHas("CMWAP sockReader.ReadLine(buffer, BUFFERSIZE) error result:0"));
  clock_->Advance(15'000);
  auto second = peer_.Accept();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->ReadUntil("\r\n\r\n").rfind("CONNECT ", 0), 0u);
}

TEST_F(TunnelHandlerTest, ProxyReplyWith200OnlyInItsReasonIsAFailedAttempt) {
  UseProxy("mail.example.com");
  MakeTunnel(443, peer_.port());
  auto proxy = StartConnected("S1");
  ASSERT_NE(proxy, nullptr);
  proxy->ReadUntil("\r\n\r\n");
  proxy->Write("HTTP/1.1 502 Bad 200\r\n\r\n");
  std::string rest;
  EXPECT_TRUE(proxy->AwaitClosedByClient(&rest));
  EXPECT_EQ(rest, "");  // no request line
  EXPECT_TRUE(LogHas("CMWAP sockReader.ReadLine(buffer, BUFFERSIZE) error result:0"));
}

TEST_F(TunnelHandlerTest, ServerNameThatWouldSplitTheConnectRequestIsNotSent) {
  UseProxy("mail.example.com\r\nX-Injected: 1");
  MakeTunnel(443, peer_.port());
  StartAndSettle("S1", 2);  // the watchdog, and the tunnel's 15-s wait after the failure
  EXPECT_FALSE(peer_.HasPendingConnection());
}

TEST_F(TunnelHandlerTest, StartWhileServingIsRefused) {
  MakeTunnel(peer_.port());
  auto service = StartConnected("S1");
  ASSERT_NE(service, nullptr);
  service->ReadUntil("\r\n");
  tunnel_->Start(reporter_, "S2");  // decides before it returns
  EXPECT_EQ(clock_->Waiters(), 1);  // only the serving tunnel's watchdog
  EXPECT_FALSE(peer_.HasPendingConnection());
  EXPECT_TRUE(LogHas("Tunnel线程仍在运行，不再开启"));
  EXPECT_TRUE(service->StillOpen());
}

TEST_F(TunnelHandlerTest, SessionIdWithALineBreakIsRefused) {
  MakeTunnel(peer_.port());
  tunnel_->Start(reporter_, "S1\r\nHost: elsewhere");  // refused before any thread starts
  EXPECT_FALSE(peer_.HasPendingConnection());
  EXPECT_EQ(clock_->Waiters(), 0);
  EXPECT_TRUE(LogHas("会话标识含有不能用于Tunnel请求的字符"));
  EXPECT_FALSE(LogHas("进入 TunnelHandler 主循环"));
}

}  // namespace
}  // namespace orv
