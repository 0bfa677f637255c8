// Malformed, oversized, slow and numerous requests: each fault is answered
// or closed, named in one log line, and the service keeps serving others.
#include <gtest/gtest.h>

#include <memory>

#include "ServiceFixture.h"
#include "tests/support/Eventually.h"

namespace orv::service::test {
namespace {

class RobustnessTest : public ServiceFixture {
 protected:
  // Sends raw bytes (then half-closes when asked) and returns the answer.
  HttpAnswer Raw(const std::string& bytes, bool halfClose = false) {
    TestSocket socket(HttpPort());
    socket.Send(bytes);
    if (halfClose) socket.ShutdownWrite();
    return ParseHttpAnswer(socket.ReadAll());
  }

  // A second, normal request still works.
  void ExpectStillServing() {
    std::string id;
    EXPECT_EQ(Login("alice", "secret", &id), S_OK);
  }

  std::string Head(const std::string& firstLine, const std::string& headers) {
    return firstLine + "\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
  }

  void SetUp() override {
    ServiceFixture::SetUp();
    Register("alice");
  }
};

struct HttpFault {
  std::string request;
  int status;
  const char* fault;
};

TEST_F(RobustnessTest, BrokenHttpIsAnsweredWithItsStatusAndNamed) {
  const std::string post = "POST http://127.0.0.1:1/mxml.groovy HTTP/1.1";
  const HttpFault cases[] = {
      {Head(post, "Content-Length: 99999999999\r\n"), 413, "exceeds the limit of 16777216 bytes"},
      {Head(post, "Content-Length: 16777217\r\n"), 413, "exceeds the limit"},
      {Head(post, ""), 411, "without Content-Length"},
      {Head(post, "Content-Length: 5\r\nContent-Length: 5\r\n"), 400,
       "more than one Content-Length"},
      {Head(post, "Content-Length: -1\r\n"), 400, "is not a number"},
      {Head(post, "Transfer-Encoding: chunked\r\n"), 501, "Transfer-Encoding"},
      {Head("GET http://127.0.0.1:1/mxml.groovy HTTP/1.1", ""), 405, "method GET is not POST"},
      {Head("POST /tunnel.groovy?sessionid=abc HTTP/1.1", "Content-Length: 0\r\n"), 404,
       "unknown resource '/tunnel.groovy'"},
      {Head("POST  /mxml.groovy HTTP/1.1", ""), 400, "malformed request line"},
      {Head("POST /mxml.groovy HTTP/2.0", ""), 505, "unsupported version"},
      {Head(post, "Bad Header: x\r\n"), 400, "malformed header line"},
      {"POST /mxml.groovy HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 400, "without Host"},
      {Head("POST /" + std::string(5000, 'a') + " HTTP/1.1", ""), 414, "request line exceeds"},
      {Head(post, "X: " + std::string(20000, 'x') + "\r\n"), 431, "request head exceeds"},
  };
  for (const HttpFault& c : cases) {
    const std::size_t before = Faults().size();
    EXPECT_EQ(Raw(c.request).status, c.status) << c.fault;
    const auto lines = Faults();
    ASSERT_EQ(lines.size(), before + 1) << c.fault;
    EXPECT_NE(lines.back().find(c.fault), std::string::npos) << lines.back();
  }
  ExpectStillServing();
}

TEST_F(RobustnessTest, TruncatedBodyIsNamedWithWhatArrived) {
  std::string request = ClientPost(HttpPort(), std::string(100, 'x'), "");
  request.resize(request.size() - 90);
  EXPECT_EQ(Raw(request, true).status, 400);
  ASSERT_EQ(Faults().size(), 1u);
  EXPECT_NE(Faults()[0].find("body truncated: 10 of 100 bytes"), std::string::npos);
  ExpectStillServing();
}

TEST_F(RobustnessTest, BodiesThatAreNoContainerAreRefused) {
  struct Case {
    std::string body;
    const char* fault;
  } cases[] = {
      {"<html>error</html>", "does not start with \"SM\""},
      {"", "does not start with \"SM\""},
      {std::string("SM\0\0\0\0\0\0\0\1\0\0\0\x20\0\1\0\0\0\0\0\0\x7f\xff", 24), "unreadable SM"},
      {std::string("SM\0\0\0\0\xff\xff\xff\xff\0\0\0\0", 14), "unreadable SM"},
  };
  for (const Case& c : cases) {
    const std::size_t before = Faults().size();
    EXPECT_EQ(Raw(ClientPost(HttpPort(), c.body, "")).status, 400);
    const auto lines = Faults();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_NE(lines.back().find(c.fault), std::string::npos) << lines.back();
  }
  ExpectStillServing();
}

TEST_F(RobustnessTest, SilentConnectionIsClosedAfterTheIdleTime) {
  TestSocket slow(HttpPort());
  slow.Send("POST http://127.0.0.1/mxml.groovy HTTP/1.1\r\nHost:");
  ExpectStillServing();
  EXPECT_TRUE(slow.Silent(100));
  clock_->Advance(kConnectionIdleMs);
  EXPECT_EQ(ParseHttpAnswer(slow.ReadAll()).status, 408);
  ASSERT_EQ(Faults().size(), 1u);
  EXPECT_NE(Faults()[0].find("time-out while reading the request head"), std::string::npos);
}

TEST_F(RobustnessTest, TwoHundredConcurrentConnectionsAreAllServed) {
  Request noop;
  std::string id;
  ASSERT_EQ(Login("alice", "secret", &id), S_OK);
  BuildSessionRequest(noop, "Noop", {});
  const std::string request = ClientPost(HttpPort(), Serialise(noop), id);
  const std::size_t half = request.size() / 2;
  std::vector<std::unique_ptr<TestSocket>> sockets;
  for (int i = 0; i < 200; ++i) {
    sockets.push_back(std::make_unique<TestSocket>(HttpPort()));
    ASSERT_TRUE(sockets.back()->Connected());
    sockets.back()->Send(request.substr(0, half));
  }
  ExpectStillServing();
  for (auto& socket : sockets) socket->Send(request.substr(half));
  for (auto& socket : sockets) EXPECT_EQ(ParseHttpAnswer(socket->ReadAll()).status, 200);
  EXPECT_TRUE(Faults().empty());
}

TEST_F(RobustnessTest, ConnectionsBeyondTheLimitAreRefusedWith503) {
  ServiceOptions options = Options();
  options.maxConnections = 3;
  Start(options);
  std::vector<std::unique_ptr<TestSocket>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<TestSocket>(HttpPort()));
    held.back()->Send("POST");
  }
  TestSocket extra(HttpPort());
  EXPECT_EQ(ParseHttpAnswer(extra.ReadAll()).status, 503);
  ASSERT_EQ(Faults().size(), 1u);
  EXPECT_NE(Faults()[0].find("connection refused, 3 connections already open"), std::string::npos);
  held.clear();
  EXPECT_TRUE(orv::test::Eventually([&] {
    Exchange exchange;
    Call("Login", {{"username", "alice"}, {"password", "secret"}}, "", exchange);
    return exchange.parsed && exchange.response.result == S_OK;
  }));
}

}  // namespace
}  // namespace orv::service::test
