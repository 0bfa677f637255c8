// The push tunnel and the proxy port over real TCP.
#include <gtest/gtest.h>

#include <sstream>

#include "ServiceFixture.h"
#include "service/cli/Cli.h"
#include "tests/support/Eventually.h"

namespace orv::service::test {
namespace {

class TunnelTest : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    id_ = Register("alice_01");
    Register("bobby_01");
  }

  // Sends the client's request line and waits until the service has opened
  // the tunnel.
  void OpenTunnel(TestSocket& socket, const std::string& line, std::size_t open = 1) {
    // A failed ASSERT here leaves only this helper; the calling test goes on to its next line.
    ASSERT_TRUE(socket.Send(line));
    // The count covers the whole service and must match exactly, so a test's second tunnel has to
    // pass 2.
    ASSERT_TRUE(orv::test::Eventually([&] { return service_->tunnel().OpenTunnels() == open; }));
  }

  // The request is this single line: no HTTP version, no headers and no blank line after it.
  std::string ClientLine() const { return "GET /tunnel.groovy?sessionid=" + id_ + "\r\n"; }

  std::string id_;
};

TEST_F(TunnelTest, NotifyReachesTheUsersOpenTunnelsAsOneLineEach) {
  TestSocket first(TunnelPort());
  TestSocket second(TunnelPort());
  OpenTunnel(first, ClientLine(), 1);
  OpenTunnel(second, "GET /tunnel.groovy?sessionid=" + id_ + "&nettype=proxy\r\n", 2);
  ASSERT_EQ(service_->store().notices().Notify("bobby_01", "ACCOUNT"), S_OK);
  ASSERT_EQ(service_->store().notices().Notify("alice_01", "MESSAGE"), S_OK);
  for (TestSocket* socket : {&first, &second}) {
    std::string line;
    ASSERT_TRUE(socket->ReadLine(line));
    EXPECT_EQ(line, "MESSAGE");
    EXPECT_TRUE(socket->Silent(50)) << "bobby_01's notice is not alice_01's";
  }
  EXPECT_TRUE(Faults().empty());
}

TEST_F(TunnelTest, KeepAliveLineFollowsEachQuietInterval) {
  TestSocket socket(TunnelPort());
  OpenTunnel(socket, ClientLine());
  for (int round = 0; round < 2; ++round) {
    clock_->Advance(kKeepAliveMs - 1);
    EXPECT_TRUE(socket.Silent(150));
    clock_->Advance(1);
    std::string line = "unset";
    ASSERT_TRUE(socket.ReadLine(line));
    EXPECT_EQ(line, "");
  }
  clock_->Advance(kKeepAliveMs / 2);
  ASSERT_EQ(service_->store().notices().Notify("alice_01", "FILTER"), S_OK);
  std::string line;
  ASSERT_TRUE(socket.ReadLine(line));
  EXPECT_EQ(line, "FILTER");
  clock_->Advance(kKeepAliveMs / 2);
  EXPECT_TRUE(socket.Silent(150)) << "a keyword line restarts the keep-alive interval";
}

TEST_F(TunnelTest, UnknownSessionIsDropped) {
  TestSocket socket(TunnelPort());
  socket.Send("GET /tunnel.groovy?sessionid=0123456789abcdef0123456789abcdef\r\n");
  EXPECT_TRUE(socket.ClosedByPeer());
  EXPECT_EQ(service_->tunnel().OpenTunnels(), 0u);
  EXPECT_TRUE(Faults().empty()) << "a stale session is no protocol fault";
}

TEST_F(TunnelTest, BrokenRequestLinesAreClosedAndNamed) {
  // Each case pairs a request with a part of the fault it must cause. The 600-character id has no
  // line end, so the length limit has to act before a line is complete. The last case is built
  // with an explicit length because a plain literal would stop at its NUL byte.
  struct Case {
    std::string line;
    const char* fault;
  } cases[] = {
      {"GET /other?sessionid=x\r\n", "does not start with"},
      {"GET /tunnel.groovy?nettype=proxy\r\n", "without sessionid"},
      {"GET /tunnel.groovy?sessionid=a&sessionid=b\r\n", "more than one sessionid"},
      {"GET /tunnel.groovy?sessionid=" + std::string(600, 'a'), "longer than 512 bytes"},
      {"GET /tunnel.groovy?sessionid=a junk\r\n", "unexpected text"},
      {std::string("GET /tunnel.groovy?sessionid=a\0\xff\r\n", 35), "a cookie cannot carry"},
  };
  for (const Case& c : cases) {
    // Faults pile up over the cases, so each one is checked for adding exactly one to the count
    // before it. That also makes lines.back() the fault of this case.
    const std::size_t before = Faults().size();
    TestSocket socket(TunnelPort());
    socket.Send(c.line);
    EXPECT_TRUE(socket.ClosedByPeer()) << c.fault;
    const auto lines = Faults();
    ASSERT_EQ(lines.size(), before + 1) << c.fault;
    EXPECT_NE(lines.back().find(c.fault), std::string::npos) << lines.back();
  }
}

TEST_F(TunnelTest, ConnectionWithoutRequestLineIsClosedAfterTheIdleTime) {
  TestSocket socket(TunnelPort());
  // Without a line end this never becomes a request line, however long the service waits.
  socket.Send("GET /tunnel");
  EXPECT_TRUE(socket.Silent(100));
  clock_->Advance(kConnectionIdleMs);
  EXPECT_TRUE(socket.ClosedByPeer());
  ASSERT_EQ(Faults().size(), 1u);
  EXPECT_NE(Faults()[0].find("no request line within"), std::string::npos);
}

// Reads lines until "ERROR" and then the close.
void ExpectEnded(TestSocket& socket) {
  std::string line;
  bool sawError = false;
  while (!sawError && socket.ReadLine(line)) sawError = line == "ERROR";
  EXPECT_TRUE(sawError);
  EXPECT_TRUE(socket.ClosedByPeer());
}

TEST_F(TunnelTest, ExpiredSessionEndsItsTunnelWithError) {
  TestSocket socket(TunnelPort());
  OpenTunnel(socket, ClientLine());
  // Keep-alive lines are written meanwhile; the session is not used. The
  // pump purges expired sessions every purge interval.
  for (std::int64_t passed = 0; passed <= kSessionIdleMs; passed += kKeepAliveMs) {
    AdvanceAndSettlePurge(kKeepAliveMs);
  }
  ExpectEnded(socket);
}

// Runs `notify` as the command line does, with a store of its own: the
// running service hears of it only through the data directory.
int NotifyFromTheCommandLine(const std::string& dataDir, const std::string& name,
                             const std::string& keyword) {
  // The input is empty and the captured output is dropped; callers judge the command by its exit
  // code alone.
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  Console console{in, out, err, false};
  return RunCommandLine({"notify", name, keyword, "--data", dataDir}, console);
}

// Runs `user VERB alice_01` as the command line does, with a store of its own.
int UserFromTheCommandLine(const std::string& dataDir, std::vector<std::string> args) {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  Console console{in, out, err, false};
  args.insert(args.begin(), "user");
  args.insert(args.end(), {"--data", dataDir});
  return RunCommandLine(args, console);
}

TEST_F(TunnelTest, AClientsPasswordChangeEndsEveryOtherSessionOfTheUser) {
  std::string other;
  ASSERT_EQ(Login("alice_01", "secret", &other), S_OK);
  std::string bobs;
  ASSERT_EQ(Login("bobby_01", "secret", &bobs), S_OK);
  TestSocket kept(TunnelPort());
  TestSocket ended(TunnelPort());
  TestSocket bob(TunnelPort());
  OpenTunnel(kept, ClientLine(), 1);
  OpenTunnel(ended, "GET /tunnel.groovy?sessionid=" + other + "\r\n", 2);
  OpenTunnel(bob, "GET /tunnel.groovy?sessionid=" + bobs + "\r\n", 3);
  ASSERT_EQ(UpdatePassword(id_, "n3w-pass"), S_OK);
  ExpectEnded(ended);
  ASSERT_TRUE(orv::test::Eventually([&] { return service_->tunnel().OpenTunnels() == 2; }));
  EXPECT_EQ(Noop(other), E_SESSION_INVALID);
  EXPECT_EQ(Noop(id_), S_OK);
  EXPECT_EQ(Noop(bobs), S_OK);
  ASSERT_EQ(service_->store().notices().Notify("alice_01", "MESSAGE"), S_OK);
  std::string line;
  ASSERT_TRUE(kept.ReadLine(line));
  EXPECT_EQ(line, "MESSAGE");
}

TEST_F(TunnelTest, PasswdAndDisableFromTheCommandLineEndEverySessionForGood) {
  TestSocket first(TunnelPort());
  OpenTunnel(first, ClientLine());
  ASSERT_EQ(
      UserFromTheCommandLine(Options().dataDir, {"passwd", "alice_01", "--password", "n3w-pass"}),
      kExitOk);
  ExpectEnded(first);
  EXPECT_EQ(Noop(id_), E_SESSION_INVALID);

  std::string second;
  ASSERT_EQ(Login("alice_01", "n3w-pass", &second), S_OK);
  TestSocket tunnel(TunnelPort());
  OpenTunnel(tunnel, "GET /tunnel.groovy?sessionid=" + second + "\r\n");
  ASSERT_EQ(UserFromTheCommandLine(Options().dataDir, {"disable", "alice_01"}), kExitOk);
  ExpectEnded(tunnel);
  ASSERT_EQ(UserFromTheCommandLine(Options().dataDir, {"enable", "alice_01"}), kExitOk);
  EXPECT_EQ(Noop(second), E_SESSION_INVALID);
  EXPECT_EQ(Login("alice_01", "n3w-pass"), S_OK);
}

TEST_F(TunnelTest, NotifyFromAnotherStoreReachesTheTunnelWithoutTheClockMoving) {
  TestSocket socket(TunnelPort());
  OpenTunnel(socket, ClientLine());
  ASSERT_EQ(NotifyFromTheCommandLine(Options().dataDir, "alice_01", "MESSAGE"), kExitOk);
  std::string line;
  ASSERT_TRUE(socket.ReadLine(line));
  EXPECT_EQ(line, "MESSAGE");
  EXPECT_TRUE(Faults().empty());
}

TEST_F(TunnelTest, NoticeGivenWhileTheServiceIsDownIsSentWhenTheTunnelOpens) {
  service_.reset();
  ASSERT_EQ(NotifyFromTheCommandLine(Options().dataDir, "alice_01", "MESSAGE"), kExitOk);
  ASSERT_EQ(NotifyFromTheCommandLine(Options().dataDir, "alice_01", "FILTER"), kExitOk);
  Start(Options());
  TestSocket socket(TunnelPort());
  OpenTunnel(socket, ClientLine());
  std::string line;
  ASSERT_TRUE(socket.ReadLine(line));
  EXPECT_EQ(line, "MESSAGE");
  ASSERT_TRUE(socket.ReadLine(line));
  EXPECT_EQ(line, "FILTER");
  EXPECT_TRUE(socket.Silent(50));
}

TEST_F(TunnelTest, SecondServiceOnTheSameDataIsRefused) {
  Service second(Options());
  std::string error;
  EXPECT_EQ(second.Start(error), E_FAIL);
  EXPECT_NE(error.find("another serve is running"), std::string::npos) << error;
  TestSocket socket(TunnelPort());
  OpenTunnel(socket, ClientLine());
  ASSERT_EQ(NotifyFromTheCommandLine(Options().dataDir, "alice_01", "RSS"), kExitOk);
  std::string line;
  ASSERT_TRUE(socket.ReadLine(line));
  EXPECT_EQ(line, "RSS") << "the first service still hears its wake-ups";
}

TEST_F(TunnelTest, ConnectThroughTheProxyReachesTheTunnel) {
  TestSocket socket(ProxyPort());
  socket.Send("CONNECT mail.example.com:443 HTTP/1.1\r\nUser-Agent: Orvantide Client\r\n\r\n");
  std::string status;
  std::string blank;
  ASSERT_TRUE(socket.ReadLine(status));
  ASSERT_TRUE(socket.ReadLine(blank));
  EXPECT_EQ(status, "HTTP/1.1 200 Connection established\r");
  EXPECT_EQ(blank, "\r");
  OpenTunnel(socket, "GET /tunnel.groovy?sessionid=" + id_ + "&nettype=proxy\r\n");
  ASSERT_EQ(service_->store().notices().Notify("alice_01", "NEWSFLASH"), S_OK);
  std::string line;
  ASSERT_TRUE(socket.ReadLine(line));
  EXPECT_EQ(line, "NEWSFLASH");
}

TEST_F(TunnelTest, ProxyForwardsServicePosts) {
  Request noop;
  BuildSessionRequest(noop, "Noop", {});
  ASSERT_EQ(service_->store().notices().Notify("alice_01", "RSS"), S_OK);
  TestSocket socket(ProxyPort());
  socket.Send(ClientPost(HttpPort(), Serialise(noop), id_));
  const HttpAnswer answer = ParseHttpAnswer(socket.ReadAll());
  EXPECT_EQ(answer.status, 200);
  EXPECT_NE(answer.body.find("<keyword>RSS</keyword>"), std::string::npos);
}

TEST_F(TunnelTest, ProxyForwardsNothingElse) {
  // The cases cover a CONNECT to a port other than the tunnel's, a full URL with another path, the
  // right path without a host, and a method that is refused with 405 rather than 403.
  struct Case {
    std::string request;
    int status;
    const char* fault;
  } cases[] = {
      {"CONNECT mail.example.com:25 HTTP/1.1\r\n\r\n", 403, "only the push tunnel's port"},
      {"POST http://example.com/other HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 403,
       "only POSTs of http://.../mxml.groovy"},
      {"POST /mxml.groovy HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 403, "only POSTs"},
      {"GET http://example.com/ HTTP/1.1\r\n\r\n", 405, "method GET is not forwarded"},
  };
  for (const Case& c : cases) {
    const std::size_t before = Faults().size();
    TestSocket socket(ProxyPort());
    socket.Send(c.request);
    EXPECT_EQ(ParseHttpAnswer(socket.ReadAll()).status, c.status) << c.fault;
    const auto lines = Faults();
    ASSERT_EQ(lines.size(), before + 1) << c.fault;
    EXPECT_NE(lines.back().find(c.fault), std::string::npos) << lines.back();
  }
}

}  // namespace
}  // namespace orv::service::test
