// Malformed, oversized, slow and numerous requests: each fault is answered
// or closed, named in one log line, and the service keeps serving others.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string_view>

#include "ServiceFixture.h"
#include "service/base/LineLimiter.h"
#include "tests/support/Eventually.h"
#include "transport/StreamBuffer.h"

namespace orv::service::test {
namespace {

// Holds every password check until opened, so that logins stay answered
// (no longer being read) for as long as a test needs.
class GatedHasher final : public IPasswordHasher {
 public:
  Result Hash(std::string_view password, int iterations, PasswordHash& out) override {
    return Pbkdf2Hasher().Hash(password, iterations, out);
  }
  bool Verify(std::string_view password, const PasswordHash& stored) override {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ++waited_;
      opened_.wait(lock, [this] { return open_; });
    }
    return Pbkdf2Hasher().Verify(password, stored);
  }
  void Set(bool open) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      open_ = open;
    }
    opened_.notify_all();
  }
  int Waited() {
    std::lock_guard<std::mutex> guard(mutex_);
    return waited_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = true;
  int waited_ = 0;
};

class RobustnessTest : public ServiceFixture {
 protected:
  // Sends raw bytes (then half-closes when asked) and returns the answer.
  HttpAnswer Raw(const std::string& bytes, bool halfClose = false) {
    // Half-closing tells the service that no more bytes will come while the answer can still be
    // read. Without it a short request looks merely slow.
    TestSocket socket(HttpPort());
    socket.Send(bytes);
    if (halfClose) socket.ShutdownWrite();
    return ParseHttpAnswer(socket.ReadAll());
  }

  // A second, normal request still works.
  void ExpectStillServing() {
    std::string id;
    EXPECT_EQ(Login("alice_01", "secret", &id), S_OK);
  }

  // Each header passed in must bring its own line end, since only the closing blank line is added
  // here. With empty `headers` the head is the first line, Host and the blank line.
  std::string Head(const std::string& firstLine, const std::string& headers) {
    return firstLine + "\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
  }

  // A login whose answer waits for the gate: its connection holds a place
  // without being an unfinished request.
  std::unique_ptr<TestSocket> HeldLogin(const char* from = "127.0.0.1") {
    Request login;
    BuildSessionRequest(login, "Login", {{"username", "alice_01"}, {"password", "secret"}});
    auto socket = std::make_unique<TestSocket>(HttpPort(), from);
    socket->Send(ClientPost(HttpPort(), Serialise(login), ""));
    return socket;
  }

  void StartGated(ServiceOptions options) {
    options.passwordHasher = &gate_;
    Start(options);
  }

  // `count` held logins, each read whole and waiting for its answer (each
  // holds the same share of the memory budget until answered).
  void HoldLogins(int count, std::vector<std::unique_ptr<TestSocket>>& held) {
    gate_.Set(false);
    held.push_back(HeldLogin());
    ASSERT_TRUE(orv::test::Eventually([&] { return gate_.Waited() == 1; }));
    const std::size_t each = service_->budget().InUse();
    for (int i = 1; i < count; ++i) held.push_back(HeldLogin());
    ASSERT_TRUE(orv::test::Eventually([&] { return service_->budget().InUse() == count * each; }));
  }

  void SetUp() override {
    ServiceFixture::SetUp();
    Register("alice_01");
  }
  void TearDown() override { gate_.Set(true); }

  GatedHasher gate_;
};

// A raw request, the status it must get, and a piece of text that the log line about it must
// contain.
struct HttpFault {
  std::string request;
  int status;
  const char* fault;
};

TEST_F(RobustnessTest, BrokenHttpIsAnsweredWithItsStatusAndNamed) {
  const std::string post = "POST http://127.0.0.1:1/mxml.groovy HTTP/1.1";
  // Each request is meant to break one rule, so the status and the log text can be tied to it. The
  // limit is 16 MiB, 16777216 bytes, and the second case exceeds it by one. Two Content-Length
  // headers are refused even when they agree. The case without Host is spelled out because Head()
  // would add one.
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
    // The log grows over the whole loop, so each case is measured against the count before it:
    // exactly one new line, neither none nor two. It is read without waiting, so the line must be
    // written by the time the answer has ended.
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
  // The head still announces 100 bytes, but cutting 90 leaves 10 of the body, the numbers the log
  // line must show.
  request.resize(request.size() - 90);
  EXPECT_EQ(Raw(request, true).status, 400);
  ASSERT_EQ(Faults().size(), 1u);
  EXPECT_NE(Faults()[0].find("body truncated: 10 of 100 bytes"), std::string::npos);
  ExpectStillServing();
}

TEST_F(RobustnessTest, BodiesThatAreNoContainerAreRefused) {
  // The first two bodies lack the signature; the last two have it and fail further on. Those are
  // built with explicit lengths, because a string made from the literal alone would stop at its
  // first zero byte.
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
  // The head stops inside a header, so the service has to wait for more. The login that follows
  // shows that this wait does not hold up other clients.
  slow.Send("POST http://127.0.0.1/mxml.groovy HTTP/1.1\r\nHost:");
  ExpectStillServing();
  // Real time passes here, but the service's clock stands still, so nothing may be sent yet. Only
  // advancing the clock by the full idle time brings the 408.
  EXPECT_TRUE(slow.Silent(100));
  clock_->Advance(kConnectionIdleMs);
  EXPECT_EQ(ParseHttpAnswer(slow.ReadAll()).status, 408);
  ASSERT_EQ(Faults().size(), 1u);
  EXPECT_NE(Faults()[0].find("time-out while reading the request head"), std::string::npos);
}

TEST_F(RobustnessTest, TwoHundredConcurrentConnectionsAreAllServed) {
  Request noop;
  std::string id;
  ASSERT_EQ(Login("alice_01", "secret", &id), S_OK);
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
  StartGated(options);
  std::vector<std::unique_ptr<TestSocket>> held;
  HoldLogins(3, held);
  TestSocket extra(HttpPort());
  EXPECT_EQ(ParseHttpAnswer(extra.ReadAll()).status, 503);
  ASSERT_EQ(Faults().size(), 1u);
  EXPECT_NE(Faults()[0].find("connection refused, 3 connections already open"), std::string::npos);
  gate_.Set(true);
  held.clear();
  EXPECT_TRUE(orv::test::Eventually([&] {
    Exchange exchange;
    Call("Login", {{"username", "alice_01"}, {"password", "secret"}}, "", exchange);
    return exchange.parsed && exchange.response.result == S_OK;
  }));
}

TEST_F(RobustnessTest, BareLineFeedsAreRefusedAtOnce) {
  // The three cases have bare line feeds throughout, in a single header line, and only in the
  // closing blank line.
  const std::string cases[] = {
      "POST /mxml.groovy HTTP/1.1\nHost: 127.0.0.1\nContent-Length: 0\n\n",
      "POST /mxml.groovy HTTP/1.1\r\nHost: 127.0.0.1\nContent-Length: 0\r\n\r\n",
      "POST /mxml.groovy HTTP/1.1\r\nHost: 127.0.0.1\r\n\n",
  };
  for (const std::string& request : cases) {
    const std::size_t before = Faults().size();
    // No time passes on the service's clock: the answer comes at once.
    EXPECT_EQ(Raw(request).status, 400);
    const auto lines = Faults();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_NE(lines.back().find("bare LF"), std::string::npos) << lines.back();
  }
  ExpectStillServing();
}

TEST_F(RobustnessTest, OnePeerCannotTakeEveryPlaceOfThePort) {
  ServiceOptions options = Options();
  options.maxConnections = 8;  // one peer may hold 7
  StartGated(options);
  std::vector<std::unique_ptr<TestSocket>> held;
  HoldLogins(7, held);
  TestSocket extra(HttpPort());
  EXPECT_EQ(ParseHttpAnswer(extra.ReadAll()).status, 503);
  ASSERT_EQ(Faults().size(), 1u);
  EXPECT_NE(Faults()[0].find("7 connections from this address already open"), std::string::npos)
      << Faults()[0];
  Request login;
  BuildSessionRequest(login, "Login", {{"username", "alice_01"}, {"password", "secret"}});
  TestSocket other(HttpPort(), "127.0.0.2");
  ASSERT_TRUE(other.Connected());
  other.Send(ClientPost(HttpPort(), Serialise(login), ""));
  gate_.Set(true);
  EXPECT_EQ(ParseHttpAnswer(other.ReadAll()).status, 200) << "another peer still gets in";
}

// Clients that trickle a byte at a time hold places only for a while, and
// give them up to new connections when the places run out.
TEST_F(RobustnessTest, TrickledHeadIsCutAFixedTimeAfterItsFirstByte) {
  TestSocket slow(HttpPort());
  const std::string head = "POST http://127.0.0.1/mxml.groovy HTTP/1.1\r\nHost:";
  slow.Send(head.substr(0, 1));
  for (int i = 1; i <= 3; ++i) {
    ExpectStillServing();  // the byte before was read
    clock_->Advance(3000);
    slow.Send(head.substr(i, 1));
  }
  ExpectStillServing();
  clock_->Advance(1000);  // 10 s after the first byte
  EXPECT_EQ(ParseHttpAnswer(slow.ReadAll()).status, 408);
  ASSERT_EQ(Faults().size(), 1u);
  EXPECT_NE(Faults()[0].find("request head: not complete 10000 ms after its first byte"),
            std::string::npos)
      << Faults()[0];
}

TEST_F(RobustnessTest, BodyBelowTheMinimumRateIsCut) {
  TestSocket slow(HttpPort());
  slow.Send(Head("POST http://127.0.0.1/mxml.groovy HTTP/1.1", "Content-Length: 100000\r\n") +
            std::string(1024, 'x'));
  ExpectStillServing();
  // 10 s of grace and one second for the 1024 bytes that came.
  clock_->Advance(10999);
  ExpectStillServing();
  slow.Send(std::string(1, 'x'));
  ExpectStillServing();
  clock_->Advance(1001);
  EXPECT_EQ(ParseHttpAnswer(slow.ReadAll()).status, 408);
  ASSERT_EQ(Faults().size(), 1u);
  EXPECT_NE(Faults()[0].find("body slower than 1024 bytes/s: 1025 of 100000 bytes in 12000 ms"),
            std::string::npos)
      << Faults()[0];
}

TEST_F(RobustnessTest, OldestUnfinishedRequestGivesWayWhenPlacesRunOut) {
  struct Case {
    std::size_t maxConnections;
    std::size_t maxPerPeer;
    int slow;  // unfinished requests from the client's own address
  } cases[] = {{4, 0, 4}, {16, 3, 3}};
  for (const Case& c : cases) {
    ServiceOptions options = Options();
    options.maxConnections = c.maxConnections;
    options.maxPerPeer = c.maxPerPeer;
    Start(options);
    std::vector<std::unique_ptr<TestSocket>> slow;
    for (int i = 0; i < c.slow; ++i) {
      slow.push_back(std::make_unique<TestSocket>(HttpPort()));
      slow.back()->Send("POST");
      if (i + 1 < c.slow) ExpectStillServing();  // read in this order
    }
    const std::size_t before = Faults().size();
    ExpectStillServing();  // takes the place of the oldest
    EXPECT_EQ(ParseHttpAnswer(slow.front()->ReadAll()).status, 503) << c.maxConnections;
    const auto faults = Faults();
    ASSERT_EQ(faults.size(), before + 1) << c.maxConnections;
    EXPECT_NE(faults.back().find("unfinished request closed after 0 ms to make room"),
              std::string::npos)
        << faults.back();
  }
}

TEST_F(RobustnessTest, AFloodOfRefusalsIsLoggedAsABurstAndOneCount) {
  ServiceOptions options = Options();
  options.maxConnections = 1;
  Start(options);
  TestSocket tunnel(TunnelPort());  // holds the tunnel port's one place
  tunnel.Send("GET /tunnel");
  for (int i = 0; i < 80; ++i) EXPECT_TRUE(TestSocket(TunnelPort()).ClosedByPeer());
  ASSERT_EQ(Faults().size(), LineLimiter::kBurst);
  clock_->Advance(LineLimiter::kWindowMs);
  EXPECT_TRUE(TestSocket(TunnelPort()).ClosedByPeer());
  const std::string log = Log();
  EXPECT_NE(log.find("info: 30 more line(s) like this one left out within 10 s: fault: 127.0.0.1:"),
            std::string::npos)
      << log;
  EXPECT_EQ(Faults().size(), LineLimiter::kBurst + 2);  // the count and the new window's first
}

// Peak resident memory of this process (VmHWM) in bytes.
std::size_t PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The value follows the six characters of "VmHWM:" and is given in kB. stoull skips the
    // leading blanks and stops at the unit, so "VmHWM:   2048 kB" gives 2097152. The mark never
    // falls by itself, so tests compare it before and after. 0 means the line was not found.
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

TEST_F(RobustnessTest, InflatingRequestsTogetherStayWithinTheMemoryBudget) {
  constexpr std::size_t kBudget = 128u << 20;
  constexpr std::size_t kInflated = 63u << 20;
  ServiceOptions options = Options();
  options.memoryBudget = kBudget;
  Start(options);
  // A login with a part of 63 MiB of zeros, about 64 KB once compressed.
  Request login;
  BuildSessionRequest(login, "Login", {{"username", "alice_01"}, {"password", "secret"}});
  auto zeros = std::make_unique<StreamBuffer>(64 * 1024);
  const std::string block(1 << 20, '\0');
  for (std::size_t i = 0; i < kInflated / block.size(); ++i) {
    zeros->Write(block.data(), static_cast<int>(block.size()));
  }
  PartRecord part;
  part.compressed = 1;
  part.length = static_cast<std::uint32_t>(kInflated);
  part.index = 1;
  part.data = std::move(zeros);
  login.parts.push_back(std::move(part));
  const std::string request = ClientPost(HttpPort(), Serialise(login), "");
  ASSERT_LT(request.size(), 256u * 1024);

  [[maybe_unused]] const std::size_t peakBefore = PeakResidentBytes();
  std::vector<std::unique_ptr<TestSocket>> sockets;
  for (int i = 0; i < 32; ++i) {
    sockets.push_back(std::make_unique<TestSocket>(HttpPort()));
    ASSERT_TRUE(sockets.back()->Connected());
  }
  for (auto& socket : sockets) socket->Send(request);
  int served = 0;
  int refused = 0;
  for (auto& socket : sockets) {
    const int status = ParseHttpAnswer(socket->ReadAll(30000)).status;
    EXPECT_TRUE(status == 200 || status == 503) << status;
    served += status == 200;
    refused += status == 503;
  }
  EXPECT_GE(served, 1);
  EXPECT_LE(service_->budget().Peak(), kBudget);
  EXPECT_EQ(Faults().size(), static_cast<std::size_t>(refused));
  for (const std::string& fault : Faults()) {
    EXPECT_NE(fault.find("memory budget of 134217728 bytes"), std::string::npos) << fault;
  }
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // 32 requests inflated at once would take 2 GiB; within the budget the
  // peak grows by the budget and what the allocator's per-thread arenas
  // keep of it. (The sanitizers' allocators keep freed memory on purpose.)
  EXPECT_LT(PeakResidentBytes() - peakBefore, std::size_t{512} << 20);
#endif
}

TEST_F(RobustnessTest, ClaimedLengthsTakeNoBudgetBeforeTheirBytesCome) {
  ServiceOptions options = Options();
  options.memoryBudget = 64u << 20;
  Start(options);
  // Forty bodies that claim 16 MiB each and bring two bytes.
  std::vector<std::unique_ptr<TestSocket>> claims;
  for (int i = 0; i < 40; ++i) {
    claims.push_back(std::make_unique<TestSocket>(HttpPort()));
    claims.back()->Send(
        Head("POST http://127.0.0.1/mxml.groovy HTTP/1.1", "Content-Length: 16777216\r\n") + "SM");
  }
  ASSERT_TRUE(orv::test::Eventually([&] { return service_->budget().InUse() == 40 * 65536; }));
  Request login;
  BuildSessionRequest(login, "Login", {{"username", "alice_01"}, {"password", "secret"}});
  auto data = std::make_unique<StreamBuffer>(64 * 1024);
  const std::string block(1 << 20, 'd');
  for (int i = 0; i < 3; ++i) data->Write(block.data(), static_cast<int>(block.size()));
  PartRecord part;
  part.length = 3u << 20;
  part.index = 1;
  part.data = std::move(data);
  login.parts.push_back(std::move(part));
  TestSocket real(HttpPort());
  real.Send(ClientPost(HttpPort(), Serialise(login), ""));
  EXPECT_EQ(ParseHttpAnswer(real.ReadAll()).status, 200);
  EXPECT_TRUE(Faults().empty());
}

// How many descriptors are open in this process.
int OpenDescriptors() {
  int count = 0;
  // Asking for the flags fails on a number that is not open and opens nothing itself, so the count
  // is not disturbed by the counting.
  for (int fd = 0; fd < 65536; ++fd) count += ::fcntl(fd, F_GETFD) != -1 ? 1 : 0;
  return count;
}

TEST_F(RobustnessTest, RunningOutOfDescriptorsPausesAcceptingWithOneLine) {
  Request login;
  BuildSessionRequest(login, "Login", {{"username", "alice_01"}, {"password", "secret"}});
  const std::string request = ClientPost(HttpPort(), Serialise(login), "");
  // Two clients whose sockets exist before the descriptors run out; they
  // connect afterwards, so only the service needs a new descriptor.
  TestSocket first(HttpPort(), "127.0.0.1", false);
  TestSocket second(HttpPort(), "127.0.0.1", false);
  // Opened before, since reading the log must not need a descriptor.
  const int log = ::open(service_->LogPath().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(log, 0);
  const auto shortage = [log] {
    char text[65536];
    const ssize_t n = ::pread(log, text, sizeof(text), 0);
    return n > 0 &&
           std::string_view(text, static_cast<std::size_t>(n)).find("http: cannot accept now") !=
               std::string_view::npos;
  };
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit lowered = saved;
  lowered.rlim_cur = static_cast<rlim_t>(OpenDescriptors() + 64);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  std::vector<int> filler;
  for (int fd; (fd = ::dup(0)) >= 0;) filler.push_back(fd);

  ASSERT_TRUE(first.Connect());
  ASSERT_TRUE(first.Send(request));
  ASSERT_TRUE(orv::test::Eventually(shortage));
  ASSERT_TRUE(second.Connect());
  ASSERT_TRUE(second.Send(request));

  for (int fd : filler) ::close(fd);
  ::close(log);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(ParseHttpAnswer(first.ReadAll()).status, 200);
  EXPECT_EQ(ParseHttpAnswer(second.ReadAll()).status, 200);
  ExpectStillServing();
  const std::string text = Log();
  std::size_t pauses = 0;
  for (auto at = text.find("cannot accept now"); at != std::string::npos;
       at = text.find("cannot accept now", at + 1)) {
    ++pauses;
  }
  EXPECT_EQ(pauses, 1u) << text;
  EXPECT_NE(text.find("http: accepting again"), std::string::npos);
  EXPECT_TRUE(Faults().empty());
}

}  // namespace
}  // namespace orv::service::test
