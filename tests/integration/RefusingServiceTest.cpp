// The client's core against a service that refuses the sessions it hands
// out: it answers every keep-alive with 407 (and its tunnel with "ERROR"),
// or it answers the login without a session id. The client must not log
// in without pause; on the manual clock it makes at most a few requests a
// minute, in polling mode and in push mode. The service is a scripted peer
// on 127.0.0.1: orvantide-service never answers this way.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "events/Events.h"
#include "tests/integration/ClientHarness.h"
#include "tests/support/ClockScope.h"
#include "tests/support/Eventually.h"
#include "tests/support/ScriptedPeer.h"
#include "tests/support/TempDir.h"
#include "transport/Container.h"

namespace orv {
namespace {

using test::PeerConnection;
using test::ScriptedServer;

enum class Refusal { kEveryKeepAlive, kLoginWithoutSessionId };

std::string Answer(const std::string& document) {
  Request answer;
  answer.document.Parse(document.c_str());
  std::unique_ptr<StreamBuffer> body;
  if (serialiseRequest(answer, body) != S_OK) return {};
  std::string bytes(static_cast<std::size_t>(body->size()), '\0');
  body->Read(bytes.data(), static_cast<int>(bytes.size()));
  return test::HttpOk(bytes);
}

// The service's answer to one request, by the operation it names.
std::string AnswerTo(const std::string& request, Refusal refusal) {
  if (request.find("operation=\"Login\"") != std::string::npos) {
    return refusal == Refusal::kLoginWithoutSessionId
               ? Answer("<mxml><response errorcode=\"0\"/></mxml>")
               : Answer(
                     "<mxml><response errorcode=\"0\"><sessionid>S1</sessionid></response></mxml>");
  }
  if (request.find("operation=\"Noop\"") != std::string::npos) {
    return Answer("<mxml><response errorcode=\"407\"/></mxml>");
  }
  return Answer("<mxml><response errorcode=\"0\"/></mxml>");
}

struct RefusalCase {
  const char* name;
  std::int32_t noopInterval;  // 1: push
  Refusal refusal;
};

class RefusingServiceTest : public ::testing::TestWithParam<RefusalCase> {
 protected:
  RefusingServiceTest()
      : service_([](PeerConnection& peer) {
          const std::string request = peer.ReadRequest();
          if (request.empty()) return;
          peer.Write(AnswerTo(request, GetParam().refusal));
          peer.StallUntilClosed();
        }),
        tunnel_([](PeerConnection& peer) {
          if (peer.ReadUntil("\r\n").empty()) return;
          peer.Write("ERROR\n");
          peer.StallUntilClosed();
        }) {}

  void SetUp() override {
    ASSERT_TRUE(test::WriteSiteFile(dir_.path(),
                                    {service_.port(), tunnel_.port(), test::UnusedLoopbackPort()}));
    client_ = std::make_unique<test::ClientHarness>(dir_.path());
    ASSERT_EQ(client_->result(), S_OK);
    auto s = client_->app().GetSettings().Lock();
    s->system.noopInterval = GetParam().noopInterval;
    s->user.userName = "alice_01";
    s->user.password = "secret";
  }

  // Requests the service has seen: exchanges and tunnel connections.
  int Requests() { return static_cast<int>(service_.requests().size()) + tunnel_.connections(); }
  // Waits until the engine is idle and, when a login has worked, its timer
  // waits the 60 s of a retry.
  bool Settled() {
    if (!test::Eventually([&] { return !client_->app().IsBusy(); })) return false;
    if (!client_->app().GetSettings().Lock()->loggedIn) return true;
    return clock_->AwaitDeadline(clock_->SteadyMs() + 60 * 1000);
  }

  test::TempDir dir_;
  ScriptedServer service_;
  ScriptedServer tunnel_;
  test::ClockScope clock_;  // before the client: its threads end first
  std::unique_ptr<test::ClientHarness> client_;
};

TEST_P(RefusingServiceTest, GetsAtMostFiveRequestsInAMinute) {
  ASSERT_EQ(client_->app().StartService(), S_OK);
  ASSERT_TRUE(Settled()) << Requests() << " requests";
  const int first = Requests();
  clock_->Advance(60 * 1000);
  ASSERT_TRUE(Settled()) << Requests() << " requests";
  EXPECT_LE(Requests(), 5) << "first " << first;
  EXPECT_GE(Requests(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RefusingServiceTest,
    ::testing::Values(RefusalCase{"PollingKeepAlivesRefused", 10, Refusal::kEveryKeepAlive},
                      RefusalCase{"PushKeepAlivesAndTunnelRefused", 1, Refusal::kEveryKeepAlive},
                      RefusalCase{"PollingLoginWithoutSessionId", 10,
                                  Refusal::kLoginWithoutSessionId},
                      RefusalCase{"PushLoginWithoutSessionId", 1, Refusal::kLoginWithoutSessionId}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orv
