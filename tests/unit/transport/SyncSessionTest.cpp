#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "base/Log.h"
#include "base/ReadAll.h"
#include "events/IEvent.h"
#include "tests/support/ClockScope.h"
#include "tests/support/Eventually.h"
#include "tests/support/LogScope.h"
#include "tests/support/ScriptedPeer.h"
#include "tests/support/TempDir.h"
#include "tests/unit/transport/TransportTestSupport.h"
#include "transport/Container.h"
#include "transport/HttpRequest.h"
#include "transport/Limits.h"
#include "transport/NetworkBearer.h"
#include "transport/SyncSession.h"

namespace orv {
namespace {

using test::Eventually;
using test::PeerConnection;
using test::ScriptedServer;

// What the engine would see of one response.
struct SeenResponse {
  Result result;
  std::int32_t operation;
  std::string document;
  std::vector<std::string> parts;
};

class RecordingEngine final : public IEngineObserver {
 public:
  void OnRequestSent() override { ++sent_; }
  void OnSessionError(Result code) override {
    std::lock_guard<std::mutex> guard(mutex_);
    errors_.push_back(code);
  }
  void OnResponse(Response& response) override {
    SeenResponse seen{response.result, response.operation, {}, {}};
    tinyxml2::XMLPrinter printer(nullptr, true);
    response.document.Print(&printer);
    seen.document = printer.CStr();
    for (auto& part : response.parts) seen.parts.push_back(ReadAll(*part.data));
    {
      std::lock_guard<std::mutex> guard(mutex_);
      responses_.push_back(seen);
    }
    if (onResponse) onResponse(response);
  }

  // Returns a copy taken under the lock, so the caller can inspect it while further callbacks
  // arrive.
  std::vector<Result> errors() {
    std::lock_guard<std::mutex> guard(mutex_);
    return errors_;
  }
  std::vector<SeenResponse> responses() {
    std::lock_guard<std::mutex> guard(mutex_);
    return responses_;
  }
  int sent() const { return sent_; }

  // Not guarded by the mutex, so it has to be set before the first request is sent.
  std::function<void(Response&)> onResponse;

 private:
  std::mutex mutex_;
  std::vector<Result> errors_;
  std::vector<SeenResponse> responses_;
  std::atomic<int> sent_{0};
};

// Keeps the session ids passed to Start and counts the stops; it opens no connection of its own.
class RecordingTunnel final : public ITunnel {
 public:
  void Start(ITunnelReceiver&, const std::string& sessionId) override {
    std::lock_guard<std::mutex> guard(mutex_);
    started.push_back(sessionId);
  }
  void Stop() override { ++stops; }
  std::vector<std::string> started;
  std::atomic<int> stops{0};

 private:
  std::mutex mutex_;
};

// A receiver for tests that only need something to pass to StartTunnel: it accepts what it is
// given and does nothing with it.
class NoReporter final : public ITunnelReceiver {
 public:
  Result PostEvent(std::unique_ptr<IEvent>) override { return S_OK; }
  Result CancelEvent(const IEvent*) override { return S_OK; }
  void OnOperationResult(Result) override {}
  void OnSessionAccepted() override {}
};

// A response container with the given document and binary parts.
std::string ResponseBody(const std::string& document, const std::vector<std::string>& parts = {}) {
  Request answer;
  answer.document.Parse(document.c_str());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    PartRecord part;
    part.index = static_cast<std::uint16_t>(i + 1);
    part.length = static_cast<std::uint32_t>(parts[i].size());
    part.data = test::BufferOf(parts[i]);
    answer.parts.push_back(std::move(part));
  }
  std::unique_ptr<StreamBuffer> body;
  EXPECT_EQ(serialiseRequest(answer, body), S_OK);
  return ReadAll(*body);
}

const std::string kOkDocument = "<mxml><response operation=\"list\" errorcode=\"0\"/></mxml>";

// Brings the process-wide bearer to `type` without a real pause.
void UseBearer(int type) {
  test::ClockScope clock;
  std::atomic<bool> done{false};
  std::thread caller([&] {
    EXPECT_EQ(EnsureNetwork(type), S_OK);
    done = true;
  });
  while (!done) {
    if (clock->Waiters() > 0) clock->Advance(500);
    std::this_thread::yield();
  }
  caller.join();
}

class SyncSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Done for each test, since the bearer outlives the fixture and may have been left on another
    // type.
    UseBearer(0);
    auto s = settings_.Lock();
    s->user.server = "127.0.0.1";
    s->sessionId = "SID42";
  }

  // Makes the session with the given receive wait, which replaces the one in the options. Tests
  // that expect a timeout pass a tiny wait; tests that cancel pass a long one, so that a timeout
  // cannot be mistaken for the cancel.
  void MakeSession(int waitMs = 1000, SessionOptions options = {}) {
    options.receiveWaitMs = waitMs;
    auto tunnel = std::make_unique<RecordingTunnel>();
    // The session takes ownership of the tunnel on the next line; this pointer only borrows it and
    // is valid as long as the session lives.
    tunnel_ = tunnel.get();
    session_ = std::make_unique<SyncSession>(settings_, options, std::move(tunnel));
    ASSERT_EQ(session_->Initialize(engine_), S_OK);
  }
  void PointAt(int port) {
    auto s = settings_.Lock();
    s->user.port = port;
  }
  Result SendRequest(std::int32_t operation,
                     const std::string& document = "<mxml><request/></mxml>") {
    Request request;
    request.operation = operation;
    request.document.Parse(document.c_str());
    // The number is raised before the send, so the first run is 1, and it is used up even when
    // Send refuses the request.
    return session_->Send(request, ++run_);
  }
  std::string Log() { return test::LogOf(dir_.path()); }

  // The order of these members matters. The log is opened in dir_ and so follows it, and the
  // session comes after the settings and the engine, so it is destroyed first and can still reach
  // both while it shuts down.
  test::TempDir dir_;
  test::LogScope log_{dir_.path()};
  Settings settings_;
  RecordingEngine engine_;
  RecordingTunnel* tunnel_ = nullptr;
  std::unique_ptr<SyncSession> session_;
  std::atomic<std::uint64_t> run_{0};  // the run of the last request sent
};

// Sends and waits until the engine has heard of the outcome.
#define EXCHANGE(operation)                                                              \
  do {                                                                                   \
    const std::size_t before = engine_.responses().size() + engine_.errors().size();     \
    ASSERT_EQ(SendRequest(operation), S_OK);                                             \
    ASSERT_TRUE(Eventually(                                                              \
        [&] { return engine_.responses().size() + engine_.errors().size() > before; })); \
  } while (false)

TEST_F(SyncSessionTest, RequestHeaderLinesComeInOrderAndContentLengthIsTheBody) {
  ScriptedServer server(test::Answer(test::HttpOk(ResponseBody(kOkDocument))));
  PointAt(server.port());
  MakeSession();
  const std::string document = "<mxml><request operation=\"list\"/></mxml>";
  Request expected;
  expected.document.Parse(document.c_str());
  std::unique_ptr<StreamBuffer> body;
  ASSERT_EQ(serialiseRequest(expected, body), S_OK);
  const std::string container = ReadAll(*body);
  const std::string authority = "127.0.0.1:" + std::to_string(server.port());
  const struct {
    std::int32_t operation;
    std::string cookie;
  } cases[] = {{kOpLogin, ""}, {kOpRegister, ""}, {kOpList, "Cookie: JSESSIONID=SID42\r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    const std::size_t before = engine_.responses().size();
    ASSERT_EQ(SendRequest(c.operation, document), S_OK);
    ASSERT_TRUE(Eventually([&] { return engine_.responses().size() > before; }));
    EXPECT_EQ(server.requests().back(),
              "POST http://" + authority +
                  "/mxml.groovy HTTP/1.1\r\nAccept: */*\r\nHost: " + authority + "\r\n" + c.cookie +
                  "Cache-Control: no-cache\r\nContent-Length: " + std::to_string(container.size()) +
                  "\r\n\r\n" + container);
    EXPECT_EQ(engine_.responses().back().operation, c.operation);
  }
  EXPECT_EQ(engine_.sent(), 3);
  EXPECT_TRUE(engine_.errors().empty());
}

TEST_F(SyncSessionTest, LargeBodyGoesOutWhole) {
  ScriptedServer server(test::Answer(test::HttpOk(ResponseBody(kOkDocument))));
  PointAt(server.port());
  MakeSession();
  Request request;
  request.operation = kOpCreate;
  request.document.Parse("<mxml><request/></mxml>");
  const std::string attachment = test::Pattern(100000);
  PartRecord part;
  part.index = 1;
  part.length = static_cast<std::uint32_t>(attachment.size());
  part.data = test::BufferOf(attachment);
  request.parts.push_back(std::move(part));
  ASSERT_EQ(session_->Send(request, ++run_), S_OK);
  ASSERT_TRUE(Eventually([&] { return engine_.responses().size() == 1; }));
  const std::string sent = server.requests().at(0);
  auto body = test::BufferOf(sent.substr(sent.find("\r\n\r\n") + 4));
  Response parsed;
  ASSERT_EQ(readContainer(*body, parsed), S_OK);
  ASSERT_EQ(parsed.parts.size(), 1u);
  EXPECT_EQ(ReadAll(*parsed.parts[0].data), attachment);
}

// Zero bytes without end, counting what was asked of it.
class CountingZeros final : public IReader {
 public:
  // Never reports an end, so a session that started to read the part would leave a count above
  // zero.
  int Read(void* buffer, int length) override {
    std::memset(buffer, 0, static_cast<std::size_t>(length));
    taken += length;
    return length;
  }
  Result Status() override { return S_OK; }
  std::int64_t taken = 0;
};

TEST_F(SyncSessionTest, ABodyOverTheLimitIsRefusedBeforeAnythingIsReadOrSent) {
  ScriptedServer server(test::Answer(test::HttpOk(ResponseBody(kOkDocument))));
  PointAt(server.port());
  MakeSession();
  Request request;
  request.operation = kOpCreate;
  request.document.Parse("<mxml><request/></mxml>");
  auto zeros = std::make_unique<CountingZeros>();
  // Ownership moves into the part below, so this pointer is kept to look at the count after the
  // send.
  CountingZeros* counted = zeros.get();
  PartRecord part;
  part.index = 1;
  part.length = static_cast<std::uint32_t>(kMaxRequestBodyBytes);  // with the headers: over it
  part.data = std::move(zeros);
  request.parts.push_back(std::move(part));
  // The refusal is told only by the return value and the log. The engine gets no callback, so a
  // caller must not wait for one after a failed Send.
  EXPECT_EQ(session_->Send(request, ++run_), E_FAIL);
  EXPECT_EQ(counted->taken, 0);
  EXPECT_EQ(engine_.sent(), 0);
  EXPECT_TRUE(engine_.errors().empty());
  EXPECT_NE(Log().find("SM container: larger than the request limit"), std::string::npos);
  // The session is ready for the next request.
  EXCHANGE(kOpList);
  // One connection for two sends: the refused request never reached the server, and the one after
  // it did.
  EXPECT_EQ(server.connections(), 1);
  EXPECT_EQ(engine_.responses().size(), 1u);
}

TEST_F(SyncSessionTest, ResponseOverManyPiecesIsHandedOverOnceWhenComplete) {
  const std::string attachment = test::Pattern(20000);
  const std::string body = ResponseBody(
      "<mxml><response operation=\"fetch\" errorcode=\"0\"><email id=\"7\"/></response></mxml>",
      {attachment});
  // The odd spelling and the run of blanks require that the header name is matched without regard
  // to case and that the spaces before the number are skipped.
  const std::string answer =
      "HTTP/1.1 200 OK\r\ncontent-LENGTH:    " + std::to_string(body.size()) + "\r\n\r\n" + body;
  ScriptedServer server(test::Answer(answer, 300));
  PointAt(server.port());
  MakeSession();
  EXCHANGE(kOpFetch);
  const auto responses = engine_.responses();
  // Partial data must not be handed over: the engine hears once, with the attachment whole.
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].result, S_OK);
  EXPECT_EQ(responses[0].operation, kOpFetch);
  EXPECT_NE(responses[0].document.find("<email id=\"7\"/>"), std::string::npos);
  EXPECT_EQ(responses[0].parts, std::vector<std::string>{attachment});
}

TEST_F(SyncSessionTest, ErrorCodeAndUnreadableBodiesReachTheEngineAsResults) {
  // The first case takes its result from the errorcode attribute. The second body is no container.
  // The third is refused for its declared length, although just two body bytes follow; waiting for
  // the rest would end in a timeout instead. The fourth has a header of over 20000 bytes that
  // never ends.
  const struct {
    std::string answer;
    Result result;
  } cases[] = {
      {test::HttpOk(ResponseBody("<mxml><response errorcode=\"407\"/></mxml>")), 407},
      {test::HttpOk("<html>gateway error</html>"), E_WRONG_RESPONSE},
      {"HTTP/1.1 200 OK\r\nContent-Length: 999999999\r\n\r\nSM", E_WRONG_RESPONSE},
      {"HTTP/1.1 200 OK\r\nX: " + std::string(20000, 'x'), E_WRONG_RESPONSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.substr(0, 60));
    ScriptedServer server(test::Answer(c.answer, 1000));
    PointAt(server.port());
    // A new engine and session for each case keep the counts at one. The engine is declared first
    // so that it outlives the session that calls it.
    RecordingEngine engine;
    SyncSession session(settings_, SessionOptions{}, nullptr);
    ASSERT_EQ(session.Initialize(engine), S_OK);
    Request request;
    request.operation = kOpList;
    request.document.Parse("<mxml/>");
    ASSERT_EQ(session.Send(request, 1), S_OK);
    ASSERT_TRUE(Eventually([&] { return engine.responses().size() == 1; }));
    EXPECT_EQ(engine.responses()[0].result, c.result);
    EXPECT_TRUE(engine.responses()[0].parts.empty());
    // A bad answer counts as a response with an error result; OnSessionError is for exchanges that
    // got no complete answer.
    EXPECT_TRUE(engine.errors().empty());
  }
}

TEST_F(SyncSessionTest, AServiceThatStallsGivesReceiveTimeout) {
  ScriptedServer server([](PeerConnection& peer) {
    peer.ReadRequest();
    // Promises 100 body bytes and sends 2, so the session keeps waiting for the other 98.
    peer.Write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nSM");
    peer.StallUntilClosed();
  });
  PointAt(server.port());
  MakeSession(2);
  EXCHANGE(kOpList);
  EXPECT_EQ(engine_.errors(), std::vector<Result>{E_RECV_TIMEOUT});
  EXPECT_TRUE(engine_.responses().empty());
  // The text says in Chinese that the network operation failed and that the send and receive
  // buffers are released.
  EXPECT_NE(Log().find("网络操作失败，释放发送、接收缓冲区"), std::string::npos);
}

// With a minute per empty receive wait the time-out would take 179 minutes:
// the exchange ends within the bound of EXCHANGE (seconds), before a single
// wait could have passed, and the log names the close, not the time-out.
TEST_F(SyncSessionTest, AServiceThatClosesEarlyEndsQuickly) {
  ScriptedServer server([](PeerConnection& peer) {
    peer.ReadRequest();
    peer.Write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nSM");
  });
  PointAt(server.port());
  MakeSession(60000);
  EXCHANGE(kOpList);
  EXPECT_EQ(engine_.errors(), std::vector<Result>{E_RECV_TIMEOUT});
  const std::string log = Log();
  // The code's own line, then the clearer one.
  const std::size_t code = log.find(": E_RECV_TIMEOUT");
  ASSERT_NE(code, std::string::npos) << log;
  EXPECT_NE(log.find("服务器已关闭连接，应答不完整", code), std::string::npos) << log;
}

TEST_F(SyncSessionTest, NoServiceGivesConnectionFailureOnTheSendingThread) {
  // Starting a server and stopping it yields a port on which nothing listens any more, so the
  // connect is refused.
  ScriptedServer gone([](PeerConnection&) {});
  const int port = gone.port();
  gone.Stop();
  PointAt(port);
  MakeSession();
  // Send still returns S_OK: a failed connect is reported through OnSessionError alone, before
  // Send returns.
  ASSERT_EQ(SendRequest(kOpList), S_OK);
  EXPECT_EQ(engine_.errors(), std::vector<Result>{E_SOCKET_CONN});  // already, no waiting
}

TEST_F(SyncSessionTest, UnknownConnectTypeFailsInsteadOfWaitingForever) {
  ScriptedServer server(test::Answer(test::HttpOk(ResponseBody(kOkDocument))));
  PointAt(server.port());
  // The type is set both in the settings and on the bearer, so the two agree and only the unknown
  // value itself is tested.
  settings_.Lock()->system.connectType = 7;
  UseBearer(7);
  MakeSession();
  ASSERT_EQ(SendRequest(kOpList), S_OK);
  EXPECT_EQ(engine_.errors(), std::vector<Result>{E_SOCKET_CONN});
  EXPECT_EQ(server.connections(), 0);
  // Later tests share the bearer, so the type is put back.
  UseBearer(0);
}

// Cancelling while the response is awaited: nothing is reported, and the
// half-received answer is never joined to the next one.
TEST_F(SyncSessionTest, CancelDuringReceiveIsNotReportedAndTheNextExchangeStartsClean) {
  // The 3000-byte part makes the answer longer than the 1500 bytes that the first connection gets.
  const std::string body = ResponseBody(kOkDocument, {test::Pattern(3000)});
  const std::string answer = test::HttpOk(body);
  std::atomic<int> served{0};
  ScriptedServer server([&](PeerConnection& peer) {
    peer.ReadRequest();
    if (served++ == 0) {
      peer.Write(answer.substr(0, 1500));  // then silence
    } else {
      peer.Write(answer);
    }
    peer.StallUntilClosed();
  });
  PointAt(server.port());
  MakeSession(60000);
  ASSERT_EQ(SendRequest(kOpList), S_OK);
  ASSERT_TRUE(Eventually([&] { return engine_.sent() == 1; }));
  // A count of sent requests would not show that anything has come back. The traffic counter does,
  // so the cancel hits an answer that is partly received.
  ASSERT_TRUE(Eventually([&] { return settings_.Lock()->statistics.fluxIn > 1500; }));
  EXPECT_EQ(session_->Cancel(run_), S_OK);  // returns although a wait of a minute was running
  EXPECT_TRUE(engine_.errors().empty());
  EXPECT_TRUE(engine_.responses().empty());
  EXCHANGE(kOpList);
  // Had the first 1500 bytes been kept, the second answer would follow them in the same buffer and
  // could not be parsed into one good response with one part.
  ASSERT_EQ(engine_.responses().size(), 1u);
  EXPECT_EQ(engine_.responses()[0].result, S_OK);
  EXPECT_EQ(engine_.responses()[0].parts.size(), 1u);
  EXPECT_TRUE(engine_.errors().empty());
}

TEST_F(SyncSessionTest, CancelWhileTheResponseIsHandedOverIsRefused) {
  ScriptedServer server(test::Answer(test::HttpOk(ResponseBody(kOkDocument))));
  PointAt(server.port());
  MakeSession();
  std::atomic<Result> cancelled{S_OK};
  std::atomic<bool> handled{false};
  engine_.onResponse = [&](Response&) {
    std::thread screen([&] { cancelled.store(session_->Cancel(run_)); });  // the UI thread's cancel
    screen.join();
    handled = true;
  };
  ASSERT_EQ(SendRequest(kOpList), S_OK);
  ASSERT_TRUE(Eventually([&] { return handled.load(); }));
  EXPECT_EQ(cancelled.load(), E_CANCEL_REFUSED);
}

// A cancel of a run that has not been sent yet, also right after another
// exchange has completed, succeeds and keeps that run from the service.
TEST_F(SyncSessionTest, ARunCancelledBeforeItsSendIsNeverSent) {
  ScriptedServer server(test::Answer(test::HttpOk(ResponseBody(kOkDocument))));
  PointAt(server.port());
  MakeSession();
  EXCHANGE(kOpList);  // run 1 is complete
  // The counter stands at 1, so this names run 2, which the next SendRequest will use.
  EXPECT_EQ(session_->Cancel(run_ + 1), S_OK);
  // Send recognises the cancelled number and refuses it; the engine is not called, as the
  // unchanged counts below show.
  EXPECT_EQ(SendRequest(kOpUpdate), E_FAIL);
  EXPECT_EQ(engine_.sent(), 1);
  EXPECT_EQ(engine_.responses().size(), 1u);
  EXPECT_TRUE(engine_.errors().empty());
  EXCHANGE(kOpList);  // the run after it goes out
  // Runs 1 and 3 connected, run 2 did not: the cancel applies to its own number and not to later
  // ones.
  EXPECT_EQ(server.connections(), 2);
  EXPECT_EQ(engine_.responses().size(), 2u);
}

TEST_F(SyncSessionTest, CancelWhileSendingStopsTheBody) {
  ScriptedServer server([](PeerConnection& peer) { peer.StallUntilClosed(); });  // never reads
  PointAt(server.port());
  MakeSession(60000);
  Request request;
  request.operation = kOpCreate;
  request.document.Parse("<mxml><request/></mxml>");
  PartRecord part;
  part.index = 1;
  part.length = 20 * 1024 * 1024;  // more than the socket buffers take
  part.data = test::BufferOf(std::string(part.length, 'a'));
  request.parts.push_back(std::move(part));
  // Returns while the body is still going out, so a large upload does not hold up the calling
  // thread.
  ASSERT_EQ(session_->Send(request, ++run_), S_OK);
  // Waits until part of the body has left, so the cancel falls in the middle of sending and not
  // before it.
  ASSERT_TRUE(Eventually([&] { return settings_.Lock()->statistics.fluxOut > 100000; }));
  EXPECT_EQ(session_->Cancel(run_), S_OK);
  EXPECT_TRUE(engine_.errors().empty());
  // OnRequestSent belongs to a completely sent request, so an interrupted body does not raise the
  // count.
  EXPECT_EQ(engine_.sent(), 0);
}

// The engine starts its next request from inside OnResponse, on the I/O
// thread, as its ProcessNext does.
TEST_F(SyncSessionTest, ANextRequestSentFromTheResponseIsCarriedOut) {
  std::atomic<int> served{0};
  ScriptedServer server([&](PeerConnection& peer) {
    peer.ReadRequest();
    const std::string code = std::to_string(++served);
    peer.Write(test::HttpOk(ResponseBody("<mxml><response errorcode=\"" + code + "\"/></mxml>")));
    peer.StallUntilClosed();
  });
  PointAt(server.port());
  MakeSession();
  engine_.onResponse = [&](Response& response) {
    if (response.result < 3) {
      EXPECT_EQ(SendRequest(kOpList), S_OK);
    }
  };
  ASSERT_EQ(SendRequest(kOpList), S_OK);
  ASSERT_TRUE(Eventually([&] { return engine_.responses().size() == 3; }));
  EXPECT_EQ(engine_.responses()[2].result, 3);
  EXPECT_EQ(server.connections(), 3);
}

TEST_F(SyncSessionTest, ConnectTypeOneGoesThroughTheProxyButNamesTheService) {
  ScriptedServer proxy(test::Answer(test::HttpOk(ResponseBody(kOkDocument))));
  {
    auto s = settings_.Lock();
    // Names under "invalid" are reserved and do not resolve, so an answer can come only through
    // the proxy.
    s->user.server = "mail.service.invalid";
    s->user.port = 8080;
    s->system.connectType = 1;
  }
  UseBearer(1);
  // The file has to exist before LoadSiteSettings reads the folder below.
  ASSERT_TRUE(ReplaceFileAtomically(
      dir_.File("site.xml"), "<site><wap_proxy_host value=\"127.0.0.1\"/><wap_proxy_port value=\"" +
                                 std::to_string(proxy.port()) + "\"/></site>"));
  MakeSession(1000, SessionOptionsFromSite(LoadSiteSettings(dir_.path())));
  EXCHANGE(kOpList);
  ASSERT_EQ(proxy.requests().size(), 1u);
  // rfind with position 0 matches only at the start of the text, so this is a prefix test. The
  // request line and the Host header name the service, not the proxy's address.
  EXPECT_EQ(
      proxy.requests()[0].rfind("POST http://mail.service.invalid:8080/mxml.groovy HTTP/1.1\r\n"
                                "Accept: */*\r\nHost: mail.service.invalid:8080\r\n",
                                0),
      0u);
  EXPECT_EQ(engine_.responses().size(), 1u);
  EXPECT_NE(Log().find("Using CMWAP."), std::string::npos);
  UseBearer(0);
}

// 300-byte header, one 1024-byte body piece, a 500-byte answer in one piece.
TEST_F(SyncSessionTest, TrafficCountersAddFortyPerPieceAndEightyEightPerConnection) {
  const std::string answerBody = ResponseBody(kOkDocument);
  std::string answer =
      "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(answerBody.size()) + "\r\nX-Pad: ";
  answer += std::string(500 - answer.size() - 4 - answerBody.size(), 'p') + "\r\n\r\n" + answerBody;
  ASSERT_EQ(answer.size(), 500u);
  ScriptedServer server(test::Answer(answer));
  PointAt(server.port());
  MakeSession();
  // The container is 14 + 10 + document bytes: a 1000-byte document fills one piece.
  const std::string open = "<mxml><request pad=\"";
  const std::string close = "\"/></mxml>";
  const std::string document = open + std::string(1000 - open.size() - close.size(), 'd') + close;
  // The header's length follows from the session id; make it 300 bytes.
  const std::string base = BuildRequestHeader("127.0.0.1", server.port(), "", kOpList, 1024);
  settings_.Lock()->sessionId = std::string(300 - base.size(), 's');
  {
    auto s = settings_.Lock();
    s->statistics.fluxIn = 1000;
    s->statistics.fluxOut = 2000;
  }
  ASSERT_EQ(SendRequest(kOpList, document), S_OK);
  ASSERT_TRUE(Eventually([&] { return engine_.responses().size() == 1; }));
  ASSERT_EQ(server.requests()[0].size(), 300u + 1024u);
  auto s = settings_.Lock();
  EXPECT_EQ(s->statistics.fluxOut, 2000u + 88 + (300 + 40) + (1024 + 40) + 40);
  EXPECT_EQ(s->statistics.fluxIn, 1000u + 88 + 40 + 40 + (500 + 40));
}

TEST_F(SyncSessionTest, TunnelGetsTheWholeSessionIdAndStopsWithDisconnect) {
  MakeSession();
  // Long enough to show that the id is passed on without being cut.
  const std::string longId(1023, 'k');
  settings_.Lock()->sessionId = longId;
  NoReporter receiver;
  session_->StartTunnel(receiver);
  ASSERT_EQ(tunnel_->started, std::vector<std::string>{longId});
  session_->StopTunnel();
  EXPECT_EQ(tunnel_->stops, 1);
  EXPECT_NE(Log().find("StopTunnel"), std::string::npos);
  session_->Disconnect();
  // Disconnect stops the tunnel even when it has been stopped before, so an ITunnel must accept
  // repeated stops.
  EXPECT_EQ(tunnel_->stops, 2);
}

// A cancel's quiet close never swallows the failure of a later exchange.
TEST_F(SyncSessionTest, FailuresAfterACancelAreReported) {
  std::atomic<int> served{0};
  ScriptedServer server([&](PeerConnection& peer) {
    peer.ReadRequest();
    ++served;
    peer.StallUntilClosed();
  });
  PointAt(server.port());
  MakeSession(2);
  // No request has been sent yet, so this names run 0. It succeeds and must leave nothing behind
  // that would silence run 1 or a later one.
  EXPECT_EQ(session_->Cancel(run_), S_OK);  // nothing running
  ASSERT_EQ(SendRequest(kOpList), S_OK);
  // Once the server has read the request, the session can only be waiting for the answer.
  ASSERT_TRUE(Eventually([&] { return served == 1; }));
  EXPECT_EQ(session_->Cancel(run_), S_OK);  // while receiving
  EXCHANGE(kOpList);
  EXPECT_EQ(engine_.errors(), std::vector<Result>{E_RECV_TIMEOUT});
  server.Stop();
  EXCHANGE(kOpList);
  // Two entries for three sends: the cancelled run left none, the stalled one timed out, and the
  // last found no listener.
  EXPECT_EQ(engine_.errors(), (std::vector<Result>{E_RECV_TIMEOUT, E_SOCKET_CONN}));
}

// A connect to a service that drops packets ends with Close, unreported,
// and the closed session sends nothing more.
TEST_F(SyncSessionTest, CloseEndsAHangingConnectAndRefusesEveryLaterSend) {
  test::ScriptedPeer dropping(0);
  // Kept open to the end of the test, because it takes up the place in the listen queue that the
  // session's connect would need.
  const int filler = test::ConnectTo(dropping.port());  // the next SYN is dropped
  PointAt(dropping.port());
  MakeSession(1000);
  // SendRequest blocks in the connect on the test thread, so Close has to come from another one,
  // and only once the connect is seen to hang.
  std::thread closer([&] {
    ASSERT_TRUE(test::AwaitHangingConnect(dropping.port()));
    session_->Close();
  });
  EXPECT_EQ(SendRequest(kOpNoop), S_OK);  // returns once Close has ended the connect
  closer.join();
  // Closing is final, unlike a cancel or a refused request, after which the session can be used
  // again.
  EXPECT_EQ(SendRequest(kOpNoop), E_FAIL);
  EXPECT_TRUE(engine_.errors().empty());
  EXPECT_EQ(engine_.sent(), 0);
  ::close(filler);
}

TEST_F(SyncSessionTest, DisconnectDuringAnExchangeEndsItSilently) {
  ScriptedServer server([](PeerConnection& peer) { peer.StallUntilClosed(); });
  PointAt(server.port());
  MakeSession(60000);
  ASSERT_EQ(SendRequest(kOpList), S_OK);
  // The server reads nothing, but a request this small fits into the socket buffers, so it counts
  // as sent and the session goes on to wait.
  ASSERT_TRUE(Eventually([&] { return engine_.sent() == 1; }));
  // With a receive wait of 60000 the exchange is ended by this call and not by a timeout.
  session_->Disconnect();
  EXPECT_TRUE(engine_.errors().empty());
  EXPECT_TRUE(engine_.responses().empty());
}

}  // namespace
}  // namespace orv
