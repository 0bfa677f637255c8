// The tunnel over time, on the manual clock: the retry pattern, the
// watchdog and stopping in every state.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/unit/engine/tunnel/TunnelFixture.h"

namespace orv {
namespace {

using test::PostedEvent;

constexpr char kDirectFailure[] = "Tunnel直连服务器 127.0.0.1:";
const PostedEvent kNoop{kCatSession, kOpNoop, kPriorityNormal, 0};

class TunnelRetryTest : public test::TunnelFixture {
 protected:
  std::unique_ptr<test::PeerConnection> StartConnected() {
    StartAndSettle("S1", 1);  // the watchdog's first wait
    auto service = peer_.Accept();
    EXPECT_NE(service, nullptr);
    if (service != nullptr) service->ReadUntil("\r\n");
    EXPECT_TRUE(AwaitFluxIn(88 + 40));  // the request line is counted
    return service;
  }
  // Sends an empty line and waits until the tunnel has read it.
  void KeepAlive(test::PeerConnection& service) {
    const std::uint64_t before = FluxIn();
    service.Write("\n");
    ASSERT_TRUE(AwaitFluxIn(before + 1));
  }
};

TEST_F(TunnelRetryTest, UnreachableServiceFollowsTheRetryPattern) {
  MakeTunnel(test::UnusedLoopbackPort());
  // The times (in seconds) at which the tunnel thread's waits end; the
  // watchdog's end every 30 s.
  const std::set<int> tunnelWakes = {15, 30, 60, 180, 195, 210, 240};
  StartAndSettle("S1", 2);
  std::vector<int> attempts = {0};
  std::vector<int> keepAlives;
  int seenAttempts = 1;
  for (int second = 15; second <= 255; second += 15) {
    const int waits = (tunnelWakes.count(second) ? 1 : 0) + (second % 30 == 0 ? 1 : 0);
    AdvanceAndSettle(15'000, waits);
    if (LogCount(kDirectFailure) > seenAttempts) attempts.push_back(second);
    seenAttempts = LogCount(kDirectFailure);
    if (reporter_.events().size() > keepAlives.size()) keepAlives.push_back(second);
  }
  EXPECT_EQ(attempts, (std::vector<int>{0, 15, 180, 195}));
  EXPECT_EQ(keepAlives, (std::vector<int>{60, 240}));
  EXPECT_EQ(reporter_.events(), (std::vector<PostedEvent>{kNoop, kNoop}));
}

TEST_F(TunnelRetryTest, EmptyLineEveryMinuteKeepsTheConnectionAndTheFailureCountAtZero) {
  MakeTunnel(peer_.port());
  auto service = StartConnected();
  ASSERT_NE(service, nullptr);
  for (int minute = 1; minute <= 10; ++minute) {
    KeepAlive(*service);
    AdvanceAndSettle(30'000, 1);
    AdvanceAndSettle(30'000, 1);
    ASSERT_TRUE(service->StillOpen()) << "minute " << minute;
  }
  EXPECT_FALSE(peer_.HasPendingConnection());
  EXPECT_TRUE(reporter_.events().empty());
  // With the failure count at 0, a broken connection is replaced at once:
  // after the 100-ms pause, not after 15 s.
  const auto begun = clock_->WaitsBegun();
  service->Close();
  ASSERT_TRUE(clock_->AwaitWaitsBegun(begun + 1));
  clock_->Advance(100);
  EXPECT_NE(peer_.Accept(), nullptr);
}

TEST_F(TunnelRetryTest, SilenceOfThreeMinutesClosesTheConnectionAndReconnectsAtOnce) {
  MakeTunnel(peer_.port());
  auto first = StartConnected();
  ASSERT_NE(first, nullptr);
  KeepAlive(*first);  // at 00:00:00
  for (int check = 1; check <= 5; ++check) {
    AdvanceAndSettle(30'000, 1);
    ASSERT_TRUE(first->StillOpen()) << "check " << check;
  }
  // 00:03:00: the watchdog closes the connection; the tunnel thread pauses 100 ms.
  AdvanceAndSettle(30'000, 2);
  EXPECT_TRUE(first->AwaitClosedByClient());
  EXPECT_TRUE(LogHas("TunnelHanler超过3分钟未收到任何数据，断开网络重新连接"));
  clock_->Advance(100);
  auto second = peer_.Accept();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->ReadUntil("\r\n"), "GET /tunnel.groovy?sessionid=S1\r\n");
  // The new connection's silence counts from its opening, not from the last
  // line of the old one.
  AdvanceAndSettle(30'000, 1);
  AdvanceAndSettle(30'000, 1);
  EXPECT_TRUE(second->StillOpen());
}

TEST_F(TunnelRetryTest, StopEndsAReadingTunnelAndItsWatchdog) {
  MakeTunnel(peer_.port());
  auto service = StartConnected();
  ASSERT_NE(service, nullptr);
  StopPromptly();
  EXPECT_TRUE(service->AwaitClosedByClient());
  EXPECT_EQ(clock_->Waiters(), 0);
  EXPECT_TRUE(LogHas("StopTunnel"));
  EXPECT_TRUE(LogHas("进入 TunnelHandler 主循环出错退出 running:0"));
}

TEST_F(TunnelRetryTest, StopInterruptsTheLongPause) {
  MakeTunnel(test::UnusedLoopbackPort());
  StartAndSettle("S1", 2);
  AdvanceAndSettle(15'000, 1);
  AdvanceAndSettle(15'000, 2);
  AdvanceAndSettle(30'000, 2);  // 60 s: the keep-alive, then the 120-s pause
  StopPromptly();
  EXPECT_EQ(clock_->Waiters(), 0);
  clock_->Advance(300'000);
  EXPECT_EQ(reporter_.events(), std::vector<PostedEvent>{kNoop});
}

TEST_F(TunnelRetryTest, StopEndsAConnectThatHangs) {
  test::ScriptedPeer full(0);
  const int filler = test::ConnectTo(full.port());  // the tunnel's SYN will be dropped
  MakeTunnel(full.port());
  StartAndSettle("S1", 1);
  ASSERT_TRUE(test::AwaitHangingConnect(full.port()));  // the stop must meet the connect
  StopPromptly();
  EXPECT_EQ(clock_->Waiters(), 0);
  ::close(filler);
}

TEST_F(TunnelRetryTest, StopDoesNotWaitForAPostEventThatBlocks) {
  MakeTunnel(peer_.port());
  auto service = StartConnected();
  ASSERT_NE(service, nullptr);
  reporter_.Hold();  // an engine that holds its lock
  service->Write("MESSAGE\nFILTER\n");
  ASSERT_TRUE(reporter_.AwaitEntered(1));
  StopPromptly();
  reporter_.Release();
  tunnel_.reset();  // joins the thread once its PostEvent has returned
  EXPECT_EQ(reporter_.events(), (std::vector<PostedEvent>{{kCatMail, kOpList, 2, 0}}));
}

TEST_F(TunnelRetryTest, StopIsSafeBeforeStartAndTwice) {
  MakeTunnel(peer_.port());
  StopPromptly();
  auto service = StartConnected();
  ASSERT_NE(service, nullptr);
  StopPromptly();
  StopPromptly();
  EXPECT_TRUE(service->AwaitClosedByClient());
  StartAndSettle("S2", 1);
  auto again = peer_.Accept();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->ReadUntil("\r\n"), "GET /tunnel.groovy?sessionid=S2\r\n");
}

}  // namespace
}  // namespace orv
