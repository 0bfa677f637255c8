// Starting, stopping and taking the engine down.
#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "tests/support/ScriptedPeer.h"
#include "tests/unit/engine/EngineFixture.h"
#include "transport/Container.h"
#include "transport/SyncSession.h"

namespace orv::test {
namespace {

class EngineLifecycleTest : public EngineFixture {};

TEST_F(EngineLifecycleTest, StopAndLoginAreRefusedWhileAnEventRuns) {
  // LogIn accounts for one request and the held mail configuration for the second, so a count of
  // two means the event is under way when Stop and Login are tried below.
  MakeEngine();
  LogIn();
  service_.Script({Hold()});
  EXPECT_EQ(Post(MailConfig("running")), S_OK);
  ASSERT_TRUE(service_.AwaitSent(2));
  EXPECT_EQ(engine_->Stop(), ENGINE_STOP_REFUSED);
  EXPECT_EQ(engine_->Login(), ENGINE_BUSY);
  EXPECT_TRUE(engine_->IsOnline());
  service_.AnswerHeld(S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(2));
  // Still two: the refused Login was not queued to run once the held event ended.
  EXPECT_EQ(service_.Sent().size(), 2u);
}

TEST_F(EngineLifecycleTest, StopLogsOutDisconnectsAndSilencesTheTimer) {
  MakeEngine();
  LogIn();
  // The timer thread must be seen waiting on the clock first; otherwise the check for zero waiters
  // below could pass merely because the thread had not got that far yet.
  ASSERT_TRUE(clock_->AwaitWaiters(1));
  EXPECT_EQ(engine_->Stop(), S_OK);
  const std::uint32_t bits = engine_->State();
  EXPECT_TRUE(bits & SyncEngine::kStopped);
  EXPECT_FALSE(bits & (SyncEngine::kLoggedIn | SyncEngine::kStarted));
  EXPECT_FALSE(engine_->IsOnline());
  // Polled because the disconnect need not have reached the service by the time Stop returns.
  EXPECT_TRUE(Eventually([&] { return service_.disconnects() == 1; }));
  EXPECT_EQ(clock_->Waiters(), 0);                         // the timer thread has ended
  clock_->Advance(SyncEngine::kHealthyInterval * 1000LL);  // nobody waits for it
  EXPECT_EQ(clock_->Waiters(), 0);
  // Only the login was sent: moving the clock on by a whole healthy interval brought no
  // keep-alive.
  EXPECT_EQ(service_.Sent().size(), 1u);
  EXPECT_NE(Log().find("停止SyncEngine服务"), std::string::npos);
}

TEST_F(EngineLifecycleTest, EventPostedAfterStopLogsInAgainAfterTheDisconnect) {
  MakeEngine();
  LogIn();
  ASSERT_EQ(engine_->Stop(), S_OK);
  EXPECT_EQ(Post(MailConfig("again")), S_OK);
  // Three requests are the first login, the new login that has to precede the event because Stop
  // ended the session, and the event itself.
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
  EXPECT_EQ(Post(std::make_unique<EventUpdateFilter>(SenderFilter{}, screen_.handle())), S_OK);
  // Queued behind the held filter update. Its label must be missing from Sent below, which shows
  // that finishing the update during shutdown does not start the next waiting event.
  EXPECT_EQ(Post(MailConfig("never")), S_OK);
  // From here the answer is complete but not yet handed over, so the update still counts as
  // running and Stop is refused.
  ASSERT_TRUE(service_.AwaitHandOverWaiting());
  EXPECT_EQ(engine_->Stop(), ENGINE_STOP_REFUSED);
  engine_->Uninitialize();
  EXPECT_EQ(service_.Sent(), Labels({"Login", "UpdateFilter"}));
  EXPECT_EQ(service_.disconnects(), 1);
  EXPECT_EQ(clock_->Waiters(), 0);
  EXPECT_EQ(engine_->PostEvent(MailConfig("late")), E_FAIL);
  EXPECT_EQ(engine_->State(), 0u);
  // Destroys the engine while the fixture's service and clock still exist, so a thread that
  // outlived Uninitialize would now run on freed memory.
  engine_.reset();
}

TEST_F(EngineLifecycleTest, SessionThatCannotStartFailsInitialize) {
  service_.FailInitialize(E_OUTOFMEMORY);
  // The parts are put together here so that the test makes the Initialize call itself and can
  // check the code it returns.
  EngineParts parts{settings_, state_, service_.MakeSession(),
                    [this](IEventReporter& reporter) {
                      return std::make_unique<FakeLogicFactory>(reporter, journal_);
                    },
                    nullptr};
  engine_ = std::make_unique<SyncEngine>(std::move(parts));
  EXPECT_EQ(engine_->Initialize(), E_OUTOFMEMORY);
  EXPECT_EQ(engine_->PostEvent(MailConfig("refused")), E_FAIL);
  // Uninitialize has to cope with an engine whose Initialize failed, and must not disconnect a
  // session that never started.
  engine_->Uninitialize();
  EXPECT_EQ(service_.disconnects(), 0);
  EXPECT_TRUE(service_.Sent().empty());
}

TEST_F(EngineLifecycleTest, StartMarksTheEngineStartedOnce) {
  MakeEngine();
  EXPECT_EQ(engine_->State(), SyncEngine::kInitialized);
  EXPECT_EQ(engine_->Start(), S_OK);
  // The second Start also succeeds and leaves the state bits as they were.
  EXPECT_EQ(engine_->Start(), S_OK);
  EXPECT_EQ(engine_->State(), SyncEngine::kInitialized | SyncEngine::kStarted);
  EXPECT_FALSE(engine_->IsOnline());
}

TEST_F(EngineLifecycleTest, TunnelRequestsRunInOrder) {
  MakeEngine();
  engine_->StartTunnel();
  engine_->StopTunnel();
  // The start was requested first, so once the stop has been counted the start must have been
  // counted too; the next check can therefore read its counter without polling.
  EXPECT_TRUE(Eventually([&] { return service_.tunnelStops() == 1; }));
  EXPECT_EQ(service_.tunnelStarts(), 1);
  // The tunnel's events reach this engine.
  ASSERT_NE(service_.tunnelReceiver(), nullptr);
  EXPECT_EQ(service_.tunnelReceiver()->PostEvent(std::make_unique<EventFetchFilter>()), S_OK);
  // Nothing has logged in yet, so the one posted event costs two requests: a login and the fetch.
  ASSERT_TRUE(AwaitSentAndIdle(2));
  EXPECT_EQ(service_.Sent(), Labels({"Login", "FetchFilter"}));
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

// The engine over the real session, against a service on loopback.
class EngineOverTheNetworkTest : public ::testing::Test {
 protected:
  EngineOverTheNetworkTest() {
    auto s = settings_.Lock();
    s->system.noopInterval = 1;
    s->user.server = "127.0.0.1";
  }
  // Runs while all members still exist. The test below has already called Uninitialize, so a
  // second call must do no harm; engine_ is null if a test ends before MakeEngine.
  ~EngineOverTheNetworkTest() override {
    if (engine_) engine_->Uninitialize();
  }

  // Returns void because ASSERT_EQ leaves the function by a plain return. A failed Initialize
  // therefore ends this function but not the test that called it.
  void MakeEngine(int port) {
    settings_.Lock()->user.port = port;
    SessionOptions options;
    options.receiveWaitMs = 100;
    EngineParts parts{settings_, state_, std::make_unique<SyncSession>(settings_, options, nullptr),
                      [this](IEventReporter& reporter) {
                        return std::make_unique<FakeLogicFactory>(reporter, journal_);
                      },
                      nullptr};
    engine_ = std::make_unique<SyncEngine>(std::move(parts));
    ASSERT_EQ(engine_->Initialize(), S_OK);
  }

  static std::string OkAnswer() {
    Request answer;
    answer.document.Parse("<mxml><response errorcode=\"0\"/></mxml>");
    std::unique_ptr<StreamBuffer> body;
    // EXPECT is used because the ASSERT macros cannot stand in a function that returns a value.
    EXPECT_EQ(serialiseRequest(answer, body), S_OK);
    std::string bytes(static_cast<std::size_t>(body->size()), '\0');
    body->Read(bytes.data(), static_cast<int>(bytes.size()));
    return HttpOk(bytes);
  }

  // The order of the members matters, since they are destroyed in reverse: engine_ goes first,
  // before the settings, state and journal it was given by reference. log_ needs the path of dir_,
  // so dir_ comes before it.
  ClockScope clock_;
  TempDir dir_;
  LogScope log_{dir_.path()};
  Settings settings_;
  ServiceState state_;
  LogicJournal journal_;
  std::unique_ptr<SyncEngine> engine_;
};

// The keep-alive of the engine's timer hangs in a connect to a service that
// drops packets (a listener whose backlog is full). Taking the engine down
// ends that connect instead of waiting for its time-out.
TEST_F(EngineOverTheNetworkTest, UninitializeEndsAKeepAliveThatIsConnecting) {
  ScriptedServer service(Answer(OkAnswer()));
  MakeEngine(service.port());
  ASSERT_EQ(engine_->Login(), S_OK);
  ASSERT_TRUE(Eventually([&] { return (engine_->State() & SyncEngine::kLoggedIn) != 0; }));
  ASSERT_TRUE(Eventually([&] { return !engine_->IsBusy(); }));
  // The timer must already be waiting for this deadline. If the clock moved on earlier, the wait
  // would be counted from the later time and the keep-alive would not come.
  ASSERT_TRUE(clock_->AwaitDeadline(clock_->SteadyMs() + SyncEngine::kHealthyInterval * 1000LL));

  ScriptedPeer dropping(0);
  const int filler = ConnectTo(dropping.port());  // fills the backlog: the next SYN is dropped
  // Changed only after the login, so the login reaches the server that answers and the keep-alive
  // connects to the one that drops packets.
  settings_.Lock()->user.port = dropping.port();
  clock_->Advance(SyncEngine::kHealthyInterval * 1000LL);
  ASSERT_TRUE(AwaitHangingConnect(dropping.port()));

  // Runs on a thread of its own so that its duration can be bounded. If it takes longer than a
  // second the check fails, but the test still waits for it before reading the journal, because
  // the task uses the fixture's engine.
  auto down = std::async(std::launch::async, [this] { engine_->Uninitialize(); });
  EXPECT_EQ(down.wait_for(std::chrono::seconds(1)), std::future_status::ready);
  down.wait();
  // Exactly one keep-alive was built, so the connect that was cut short did not lead to another
  // attempt.
  EXPECT_EQ(journal_.EntriesStartingWith("build Noop").size(), 1u);
  ::close(filler);
}

}  // namespace
}  // namespace orv::test
