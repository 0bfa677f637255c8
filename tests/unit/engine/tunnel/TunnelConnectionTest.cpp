#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "base/Log.h"
#include "engine/TunnelConnection.h"
#include "tests/support/Eventually.h"
#include "tests/support/LogScope.h"
#include "tests/support/ScriptedPeer.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThreadState.h"

namespace orv {
namespace {

using test::ScriptedPeer;

class TunnelConnectionTest : public ::testing::Test {
 protected:
  // Opens the connection to the peer and accepts it there.
  void Connect() {
    ASSERT_EQ(connection_.Open("127.0.0.1", peer_.port()), S_OK);
    server_ = peer_.Accept();
    ASSERT_NE(server_, nullptr);
    ASSERT_TRUE(connection_.Valid());
  }

  // The order matters: log_ takes its path from dir_, so dir_ is built first. Members are
  // destroyed in reverse, so both ends of the connection are gone before the log and its
  // directory.
  test::TempDir dir_;
  test::LogScope log_{dir_.path()};
  ScriptedPeer peer_;
  TunnelConnection connection_;
  std::unique_ptr<test::PeerConnection> server_;
};

TEST_F(TunnelConnectionTest, ReadLineDropsTheLineFeedAndTheCarriageReturnBeforeIt) {
  Connect();
  server_->Write("HTTP/1.1 200 OK\r\nplain\n\r\n");
  std::string line;
  EXPECT_EQ(connection_.ReadLine(line, 128), TunnelConnection::kLineRead);
  EXPECT_EQ(line, "HTTP/1.1 200 OK");
  EXPECT_EQ(connection_.ReadLine(line, 128), TunnelConnection::kLineRead);
  EXPECT_EQ(line, "plain");
  EXPECT_EQ(connection_.ReadLine(line, 128), TunnelConnection::kLineRead);
  EXPECT_EQ(line, "");
}

TEST_F(TunnelConnectionTest, ReadLineStopsAtTheLimitWithoutALineFeed) {
  Connect();
  server_->Write(std::string(130, 'x') + "\n");
  std::string line;
  // With 130 bytes against a limit of 128, the first call hands out 128 and leaves "xx" and the
  // line feed unread, so the next call returns that tail as a line of its own.
  EXPECT_EQ(connection_.ReadLine(line, 128), TunnelConnection::kLineTooLong);
  EXPECT_EQ(line.size(), 128u);
  EXPECT_EQ(connection_.ReadLine(line, 128), TunnelConnection::kLineRead);
  EXPECT_EQ(line, "xx");
}

TEST_F(TunnelConnectionTest, ReadLineReportsTheEndOfTheConnection) {
  Connect();
  server_->Write("unfinished");
  server_->Close();
  std::string line;
  // The ten bytes have no line feed, so they do not count as a line. The read that meets the end
  // also makes the connection invalid, without a call to Close.
  EXPECT_EQ(connection_.ReadLine(line, 128), TunnelConnection::kLineEnded);
  EXPECT_FALSE(connection_.Valid());
}

TEST_F(TunnelConnectionTest, ShutdownFromAnotherThreadWakesABlockedRead) {
  Connect();
  // Taken here, on the thread that will block in ReadByte; inside the lambda the call would name
  // the watchdog instead.
  const int reader = test::CurrentThreadId();
  std::thread watchdog([&] {
    ASSERT_TRUE(test::AwaitBlockedInPoll(reader));  // the read really waits
    EXPECT_TRUE(connection_.Shutdown());
  });
  char byte = 0;
  EXPECT_EQ(connection_.ReadByte(byte), 0);
  watchdog.join();
  EXPECT_FALSE(connection_.Valid());
  EXPECT_EQ(connection_.Write("late\n"), E_SOCKET_SEND);
  std::string rest;
  EXPECT_TRUE(server_->AwaitClosedByClient(&rest));
  EXPECT_EQ(rest, "");
}

TEST_F(TunnelConnectionTest, AnIdleReadWaitsWithoutATimeOutAndKeepsWhatTheBlockBrought) {
  Connect();
  const int reader = test::CurrentThreadId();
  std::thread service([&] {
    ASSERT_TRUE(test::AwaitBlockedInPoll(reader));
    EXPECT_TRUE(test::InPollWithoutTimeOut(reader));
    server_->Write("MESSAGE\nACC");
  });
  std::string line;
  EXPECT_EQ(connection_.ReadLine(line, 128), TunnelConnection::kLineRead);
  EXPECT_EQ(line, "MESSAGE");
  service.join();
  server_->Write("OUNT\n");
  EXPECT_EQ(connection_.ReadLine(line, 128), TunnelConnection::kLineRead);
  EXPECT_EQ(line, "ACCOUNT");
}

TEST_F(TunnelConnectionTest, ShutdownWithoutAConnectionChangesNothing) {
  // A Shutdown that finds nothing open returns false and leaves no mark, so the Open inside
  // Connect still succeeds.
  EXPECT_FALSE(connection_.Shutdown());
  Connect();
  server_->Write("ok\n");
  std::string line;
  EXPECT_EQ(connection_.ReadLine(line, 128), TunnelConnection::kLineRead);
}

TEST_F(TunnelConnectionTest, ShutdownEndsAConnectThatHangs) {
  ScriptedPeer full(0);
  const int filler = test::ConnectTo(full.port());  // fills the backlog: the next SYN is dropped
  std::thread watchdog([this, &full] {
    // A Shutdown made before Open has begun would return false and leave the connect hanging, so
    // the watchdog waits until the connect is under way.
    ASSERT_TRUE(test::AwaitHangingConnect(full.port()));
    EXPECT_TRUE(connection_.Shutdown());
  });
  EXPECT_EQ(connection_.Open("127.0.0.1", full.port()), E_SOCKET_CONN);
  watchdog.join();
  EXPECT_FALSE(connection_.Valid());
  ::close(filler);
}

TEST_F(TunnelConnectionTest, CancelRefusesEveryLaterOpen) {
  connection_.Cancel();
  EXPECT_EQ(connection_.Open("127.0.0.1", peer_.port()), E_SOCKET_CONN);
  // The peer is listening, so an attempt by Open would show up here as a pending connection.
  EXPECT_FALSE(peer_.HasPendingConnection());
}

TEST_F(TunnelConnectionTest, RefusedConnectionFails) {
  EXPECT_EQ(connection_.Open("127.0.0.1", test::UnusedLoopbackPort()), E_SOCKET_CONN);
  EXPECT_FALSE(connection_.Valid());
  EXPECT_NE(connection_.LastError(), 0);
}

TEST_F(TunnelConnectionTest, OpenAfterCloseMakesAFreshConnection) {
  Connect();
  connection_.Close();
  // Checked before the second Connect, which replaces server_ and drops the old peer end.
  EXPECT_TRUE(server_->AwaitClosedByClient());
  Connect();
  EXPECT_EQ(connection_.Write("again\n"), S_OK);
  EXPECT_EQ(server_->ReadUntil("\n"), "again\n");
}

}  // namespace
}  // namespace orv
