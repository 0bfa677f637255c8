// A service that refuses the sessions it hands out: a fresh session refused
// before anything succeeded on it is renewed by the timer, not at once; a
// session that worked is renewed at once.
#include <gtest/gtest.h>

#include "tests/unit/engine/EngineFixture.h"

namespace orv::test {
namespace {

constexpr std::int64_t kRetryMs = SyncEngine::kRetryInterval * 1000LL;

class EngineSessionTest : public EngineFixture {
 protected:
  // Waits until the engine is idle after `count` requests and its timer is
  // set to retry in 60 s: the state in which it waits for the timer.
  void AwaitRetryTimer(std::size_t count) {
    ASSERT_TRUE(AwaitSentAndIdle(count));
    ASSERT_TRUE(clock_->AwaitDeadline(clock_->SteadyMs() + kRetryMs));
  }
};

// Polling: the keep-alive that follows each login is refused. Without the
// rule the client went Login, Noop, Login, Noop, ... without a pause.
TEST_F(EngineSessionTest, KeepAlivesRefusedOnEveryFreshSessionGetALoginAMinute) {
  MakeEngine(10);
  service_.AnswerAlways("Noop", E_SESSION_INVALID);
  ASSERT_EQ(engine_->Login(), S_OK);
  AwaitRetryTimer(2);
  EXPECT_FALSE(engine_->State() & SyncEngine::kLoggedIn);
  clock_->Advance(kRetryMs);
  AwaitRetryTimer(4);
  EXPECT_EQ(service_.Sent(), Labels({"Login", "Noop", "Login", "Noop"}));
  EXPECT_NE(Log().find("新会话被服务拒绝，由定时器稍后重新登录"), std::string::npos);
}

// Push: the tunnel's "ERROR" comes before the service has accepted the
// session; the login that it asks for waits for the timer.
TEST_F(EngineSessionTest, ATunnelThatRefusesAFreshSessionLeavesTheLoginToTheTimer) {
  MakeEngine(1);
  service_.AnswerAlways("Noop", E_SESSION_INVALID);
  LogIn();
  ASSERT_TRUE(Eventually([&] { return service_.tunnelStarts() == 1; }));
  EXPECT_EQ(service_.tunnelReceiver()->PostEvent(std::make_unique<EventLogin>(UserRecord{})), S_OK);
  ASSERT_TRUE(clock_->AwaitDeadline(clock_->SteadyMs() + kRetryMs));
  EXPECT_TRUE(Eventually([&] { return service_.tunnelStops() == 1; }));
  EXPECT_EQ(service_.Sent(), Labels({"Login"}));
  clock_->Advance(kRetryMs);  // the keep-alive, with a login before it
  AwaitRetryTimer(3);
  EXPECT_EQ(service_.Sent(), Labels({"Login", "Login", "Noop"}));
  EXPECT_TRUE(Eventually([&] { return service_.tunnelStarts() == 2; }));
}

TEST_F(EngineSessionTest, TunnelErrorOnASessionThatWasServedLogsInAtOnce) {
  MakeEngine(1);
  LogIn();
  AcceptSession();
  EXPECT_EQ(service_.tunnelReceiver()->PostEvent(std::make_unique<EventLogin>(UserRecord{})), S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(2));
  EXPECT_EQ(service_.Sent(), Labels({"Login", "Login"}));
}

// A session proven by an answer expires later: one login at once, and the
// event runs again.
TEST_F(EngineSessionTest, ASessionThatWorkedAndExpiresIsRenewedAtOnce) {
  MakeEngine(10);
  ASSERT_EQ(engine_->Login(), S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(2));  // the login and its keep-alive, answered
  service_.Script({Answer(E_SESSION_INVALID)});
  EXPECT_EQ(Post(MailConfig("again", screen_.handle())), S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(6));
  EXPECT_EQ(service_.Sent(), Labels({"Login", "Noop", "FetchMailConfig:again", "Login",
                                     "FetchMailConfig:again", "Noop"}));
  ASSERT_TRUE(AwaitScreenResults(1));
  EXPECT_EQ(ScreenResults(), std::vector<Result>{S_OK});
}

// While the login waits for the timer, what the service or the engine posts
// waits too; a screen's request logs in at once, as its user asked, and when
// that session is refused as well its screen is told instead of waiting.
TEST_F(EngineSessionTest, WhileTheLoginWaitsOnlyAScreenStartsOne) {
  MakeEngine(10);
  service_.AnswerAlways("Noop", E_SESSION_INVALID);
  ASSERT_EQ(engine_->Login(), S_OK);
  AwaitRetryTimer(2);
  EXPECT_EQ(Post(std::make_unique<EventFetchFilter>()), S_OK);
  EXPECT_FALSE(engine_->IsBusy());
  EXPECT_EQ(service_.Sent().size(), 2u);
  // The timer is set to 60 s again from now: its new wait is the one to
  // look for, not the one it replaces, which ends at the same time.
  const std::uint64_t begun = clock_->WaitsBegun();
  EXPECT_EQ(Post(MailConfig("asked", screen_.handle())), S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(4));
  ASSERT_TRUE(clock_->AwaitWaitsBegun(begun + 1));
  ASSERT_TRUE(Eventually([&] { return clock_->Waiters() == 1; }));
  EXPECT_EQ(service_.Sent(), Labels({"Login", "Noop", "Login", "Noop"}));
  ASSERT_TRUE(AwaitScreenResults(1));
  EXPECT_EQ(ScreenResults(), std::vector<Result>{E_SESSION_INVALID});
  // The download still waits; it runs once a session works.
  service_.AnswerAlways("Noop", S_OK);
  clock_->Advance(kRetryMs);
  ASSERT_TRUE(AwaitSentAndIdle(7));
  EXPECT_EQ(service_.Sent(),
            Labels({"Login", "Noop", "Login", "Noop", "Login", "Noop", "FetchFilter"}));
}

}  // namespace
}  // namespace orv::test
