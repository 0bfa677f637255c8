// Starting, stopping and taking the engine down.
#include <gtest/gtest.h>

#include <thread>

#include "tests/unit/engine/EngineFixture.h"

namespace orv::test {
namespace {

class EngineLifecycleTest : public EngineFixture {};

TEST_F(EngineLifecycleTest, StopAndLoginAreRefusedWhileAnEventRuns) {
  MakeEngine();
  LogIn();
  service_.Script({Hold()});
  Post(MailConfig("running"));
  ASSERT_TRUE(service_.AwaitSent(2));
  EXPECT_EQ(engine_->Stop(), ENGINE_STOP_REFUSED);
  EXPECT_EQ(engine_->Login(), ENGINE_BUSY);
  EXPECT_TRUE(engine_->IsOnline());
  service_.AnswerHeld(S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(2));
  EXPECT_EQ(service_.Sent().size(), 2u);
}

TEST_F(EngineLifecycleTest, StopLogsOutDisconnectsAndSilencesTheTimer) {
  MakeEngine();
  LogIn();
  ASSERT_TRUE(clock_->AwaitWaiters(1));
  EXPECT_EQ(engine_->Stop(), S_OK);
  const std::uint32_t bits = engine_->State();
  EXPECT_TRUE(bits & SyncEngine::kStopped);
  EXPECT_FALSE(bits & (SyncEngine::kLoggedIn | SyncEngine::kStarted));
  EXPECT_FALSE(engine_->IsOnline());
  EXPECT_TRUE(Eventually([&] { return service_.disconnects() == 1; }));
  EXPECT_EQ(clock_->Waiters(), 0);                         // the timer thread has ended
  clock_->Advance(SyncEngine::kHealthyInterval * 1000LL);  // nobody waits for it
  EXPECT_EQ(clock_->Waiters(), 0);
  EXPECT_EQ(service_.Sent().size(), 1u);
  EXPECT_NE(Log().find("停止SyncEngine服务"), std::string::npos);
}

TEST_F(EngineLifecycleTest, EventPostedAfterStopLogsInAgainAfterTheDisconnect) {
  MakeEngine();
  LogIn();
  ASSERT_EQ(engine_->Stop(), S_OK);
  Post(MailConfig("again"));
  ASSERT_TRUE(AwaitSentAndIdle(3));
  EXPECT_EQ(service_.Sent(), Labels({"Login", "Login", "FetchMailConfig:again"}));
  EXPECT_EQ(service_.disconnects(), 1);
  EXPECT_TRUE(engine_->State() & SyncEngine::kStarted);
}

// A refused Stop at exit must not leave threads running over freed objects:
// the answer that arrives while the engine is taken down is handled, and
// nothing new is sent.
TEST_F(EngineLifecycleTest, UninitializeWhileAnEventRunsEndsEveryThread) {
  MakeEngine();
  LogIn();
  service_.Script({HoldAnswered(S_OK)});
  Post(std::make_unique<EventUpdateFilter>(SenderFilter{}, screen_.handle()));
  Post(MailConfig("never"));
  ASSERT_TRUE(service_.AwaitHandOverWaiting());
  EXPECT_EQ(engine_->Stop(), ENGINE_STOP_REFUSED);
  engine_->Uninitialize();
  EXPECT_EQ(service_.Sent(), Labels({"Login", "UpdateFilter"}));
  EXPECT_EQ(service_.disconnects(), 1);
  EXPECT_EQ(clock_->Waiters(), 0);
  EXPECT_EQ(engine_->PostEvent(MailConfig("late")), E_FAIL);
  EXPECT_EQ(engine_->State(), 0u);
  engine_.reset();
}

TEST_F(EngineLifecycleTest, SessionThatCannotStartFailsInitialize) {
  service_.FailInitialize(E_OUTOFMEMORY);
  EngineParts parts{settings_, state_, service_.MakeSession(),
                    [this](IEventReporter& reporter) {
                      return std::make_unique<FakeLogicFactory>(reporter, journal_);
                    },
                    nullptr};
  engine_ = std::make_unique<SyncEngine>(std::move(parts));
  EXPECT_EQ(engine_->Initialize(), E_OUTOFMEMORY);
  EXPECT_EQ(engine_->PostEvent(MailConfig("refused")), E_FAIL);
  engine_->Uninitialize();
  EXPECT_EQ(service_.disconnects(), 0);
  EXPECT_TRUE(service_.Sent().empty());
}

TEST_F(EngineLifecycleTest, StartMarksTheEngineStartedOnce) {
  MakeEngine();
  EXPECT_EQ(engine_->State(), SyncEngine::kInitialized);
  EXPECT_EQ(engine_->Start(), S_OK);
  EXPECT_EQ(engine_->Start(), S_OK);
  EXPECT_EQ(engine_->State(), SyncEngine::kInitialized | SyncEngine::kStarted);
  EXPECT_FALSE(engine_->IsOnline());
}

TEST_F(EngineLifecycleTest, TunnelRequestsRunInOrder) {
  MakeEngine();
  engine_->StartTunnel();
  engine_->StopTunnel();
  EXPECT_TRUE(Eventually([&] { return service_.tunnelStops() == 1; }));
  EXPECT_EQ(service_.tunnelStarts(), 1);
  EXPECT_EQ(service_.tunnelReceiver(), static_cast<IEventReporter*>(engine_.get()));
}

}  // namespace
}  // namespace orv::test
