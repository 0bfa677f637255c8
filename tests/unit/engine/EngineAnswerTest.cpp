// What the engine does with answers and transport failures: the re-login
// after 407, the resend of an unreadable answer, keep-alive failures and the
// timer, kept and dropped events, and the login's effects.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "tests/unit/engine/EngineFixture.h"

namespace orv::test {
namespace {

class EngineAnswerTest : public EngineFixture {
 protected:
  std::size_t CountSent(const std::string& label) {
    const auto sent = service_.Sent();
    return static_cast<std::size_t>(std::count(sent.begin(), sent.end(), label));
  }
  std::size_t LogCount(const std::string& text) {
    const std::string log = Log();
    std::size_t count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
      ++count;
    }
    return count;
  }
};

TEST_F(EngineAnswerTest, ExpiredSessionLogsInAgainAndSendsTheEventAgain) {
  MakeEngine();
  LogIn();
  AcceptSession();
  service_.Script({Answer(E_SESSION_INVALID)});
  EXPECT_EQ(Post(std::make_unique<EventUpdateFilter>(SenderFilter{}, screen_.handle())), S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(4));
  EXPECT_EQ(service_.Sent(), Labels({"Login", "UpdateFilter", "Login", "UpdateFilter"}));
  ASSERT_TRUE(AwaitScreenResults(1));
  EXPECT_EQ(ScreenResults(), std::vector<Result>{S_OK});  // the 407 never reached the screen
  EXPECT_TRUE(Eventually([&] { return service_.tunnelStops() == 1; }));
  EXPECT_TRUE(Eventually([&] { return service_.tunnelStarts() == 2; }));
}

// The login it caused did not help (for example the answer carried no
// session id): the second 407 goes to the screen and no further login starts.
TEST_F(EngineAnswerTest, SecondExpiredSessionForOneEventEndsIt) {
  MakeEngine();
  LogIn();
  AcceptSession();
  service_.Script({Answer(E_SESSION_INVALID), Answer(S_OK), Answer(E_SESSION_INVALID)});
  EXPECT_EQ(Post(std::make_unique<EventUpdateFilter>(SenderFilter{}, screen_.handle())), S_OK);
  ASSERT_TRUE(AwaitScreenResults(1));
  ASSERT_TRUE(AwaitIdle());
  EXPECT_EQ(ScreenResults(), std::vector<Result>{E_SESSION_INVALID});
  EXPECT_EQ(service_.Sent(), Labels({"Login", "UpdateFilter", "Login", "UpdateFilter"}));
  EXPECT_NE(Log().find("重新登录后会话仍然无效，放弃事件类型6"), std::string::npos);
}

// A 407 to a login is a refused login: putting it back and logging in again
// would add a login per round, endlessly.
TEST_F(EngineAnswerTest, ExpiredSessionAnswerToALoginIsAnOrdinaryFailure) {
  RecordingTarget main(kMainWindowClass);
  MakeEngine();
  service_.Script({Answer(E_SESSION_INVALID)});
  ASSERT_EQ(engine_->Login(), S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(1));
  ASSERT_TRUE(Eventually([&] { return main.messages(UM_LOGIN_RESULT).size() == 1; }));
  EXPECT_EQ(main.messages(UM_LOGIN_RESULT)[0].wParam, E_SESSION_INVALID);
  EXPECT_EQ(service_.Sent(), Labels({"Login"}));
  EXPECT_TRUE(engine_->State() & SyncEngine::kStopped);
  EXPECT_FALSE(engine_->State() & SyncEngine::kLoggedIn);
}

TEST_F(EngineAnswerTest, UnreadableAnswerIsSentAgainOnceAfterAPause) {
  MakeEngine();
  LogIn();
  service_.Script({Answer(E_WRONG_RESPONSE), Answer(E_WRONG_RESPONSE)});
  EXPECT_EQ(Post(std::make_unique<EventUpdateFilter>(SenderFilter{}, screen_.handle())), S_OK);
  ASSERT_TRUE(service_.AwaitSent(2));
  ASSERT_TRUE(clock_->AwaitWaiters(2));  // the engine timer and the pause
  clock_->Advance(SyncEngine::kUnreadableRetryMs - 1);
  EXPECT_EQ(clock_->Waiters(), 2);  // the pause has not ended
  EXPECT_EQ(service_.Sent().size(), 2u);
  clock_->Advance(1);
  ASSERT_TRUE(AwaitScreenResults(1));
  ASSERT_TRUE(AwaitIdle());
  EXPECT_EQ(ScreenResults(), std::vector<Result>{E_WRONG_RESPONSE});
  EXPECT_EQ(service_.Sent(), Labels({"Login", "UpdateFilter", "UpdateFilter"}));
  const std::string log = Log();
  EXPECT_NE(log.find("E_WRONG_RESPONSE 第一次"), std::string::npos);
  EXPECT_NE(log.find("E_WRONG_RESPONSE 第二次"), std::string::npos);
}

// The pause before the resend holds the engine, not its lock: a screen that
// posts meanwhile gets its answer at once, and its event runs after the
// resend.
TEST_F(EngineAnswerTest, PostingDuringTheResendPauseReturnsAtOnce) {
  MakeEngine();
  LogIn();
  service_.Script({Answer(E_WRONG_RESPONSE)});
  EXPECT_EQ(Post(std::make_unique<EventUpdateFilter>(SenderFilter{}, screen_.handle())), S_OK);
  ASSERT_TRUE(service_.AwaitSent(2));
  ASSERT_TRUE(clock_->AwaitDeadline(clock_->SteadyMs() + SyncEngine::kUnreadableRetryMs));
  auto posted = std::async(std::launch::async,
                           [this] { return Post(MailConfig("during", screen_.handle())); });
  EXPECT_EQ(posted.wait_for(std::chrono::milliseconds(100)), std::future_status::ready);
  EXPECT_FALSE(engine_->IsBusy());
  EXPECT_EQ(service_.Sent().size(), 2u);  // nothing starts during the pause
  clock_->Advance(SyncEngine::kUnreadableRetryMs);
  EXPECT_EQ(posted.get(), S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(4));
  EXPECT_EQ(service_.Sent(),
            Labels({"Login", "UpdateFilter", "UpdateFilter", "FetchMailConfig:during"}));
  ASSERT_TRUE(AwaitScreenResults(2));
  EXPECT_EQ(ScreenResults(), (std::vector<Result>{S_OK, S_OK}));
}

TEST_F(EngineAnswerTest, KeepAliveThatCannotConnectMarksTheNetworkFailureUntilOneWorks) {
  MakeEngine();
  LogIn();
  EXPECT_TRUE(state_.Has(ServiceState::kWorking));
  service_.Script({FailInSend(E_SOCKET_CONN)});
  // The login started the timer; its first wait is the only wait so far.
  ASSERT_TRUE(clock_->AwaitWaitsBegun(1));
  clock_->Advance(SyncEngine::kHealthyInterval * 1000LL);
  ASSERT_TRUE(AwaitSentAndIdle(2));
  EXPECT_EQ(service_.Sent().back(), "Noop");
  EXPECT_TRUE(state_.Has(ServiceState::kNetworkFailure));
  EXPECT_FALSE(state_.Has(ServiceState::kWorking));

  // The failure rescheduled the timer with the short interval: one wait
  // takes the restart, the next one runs the 60 s.
  ASSERT_TRUE(clock_->AwaitWaitsBegun(3));
  clock_->Advance(SyncEngine::kRetryInterval * 1000LL - 1);
  EXPECT_EQ(clock_->Waiters(), 1);  // the timer's wait has not ended
  EXPECT_EQ(service_.Sent().size(), 2u);
  clock_->Advance(1);
  ASSERT_TRUE(AwaitSentAndIdle(3));
  EXPECT_EQ(service_.Sent().back(), "Noop");
  EXPECT_FALSE(state_.Has(ServiceState::kNetworkFailure));
  EXPECT_TRUE(state_.Has(ServiceState::kWorking));
}

TEST_F(EngineAnswerTest, ALoginAndAKeepAliveAfterATransportFailureAreNoted) {
  MakeEngine();
  LogIn();
  EXPECT_EQ(serviceReached_.load(), 1);
  ASSERT_EQ(Post(std::make_unique<EventNoop>()), S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(2));
  EXPECT_EQ(serviceReached_.load(), 1);  // nothing failed since the login
  service_.Script({FailInSend(E_SOCKET_CONN)});
  ASSERT_EQ(Post(std::make_unique<EventFetchEmailAttach>("m1", "e", 2, 0, 51200, 0)), S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(3));
  EXPECT_EQ(serviceReached_.load(), 1);
  ASSERT_EQ(Post(std::make_unique<EventNoop>()), S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(4));
  EXPECT_EQ(serviceReached_.load(), 2);
  ASSERT_EQ(Post(std::make_unique<EventNoop>()), S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(5));
  EXPECT_EQ(serviceReached_.load(), 2);
}

TEST_F(EngineAnswerTest, NewMailFetchIsKeptAfterAConnectionFailure) {
  MakeEngine();
  LogIn();
  service_.Script({FailInSend(E_SOCKET_CONN)});
  EXPECT_EQ(Post(std::make_unique<EventFetchNewEmail>("m1", false)), S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(2));
  EXPECT_TRUE(journal_.EntriesStartingWith("answer FetchNewEmail").empty());
  // The next keep-alive carries on with the queue.
  EXPECT_EQ(Post(std::make_unique<EventNoop>()), S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(4));
  EXPECT_EQ(service_.Sent(), Labels({"Login", "FetchNewEmail:m1", "Noop", "FetchNewEmail:m1"}));
}

TEST_F(EngineAnswerTest, OtherEventEndsWithTheTransportCodeOnItsScreen) {
  MakeEngine();
  LogIn();
  service_.Script({FailLater(E_SOCKET_CONN)});
  EXPECT_EQ(Post(std::make_unique<EventUpdateFilter>(SenderFilter{}, screen_.handle())), S_OK);
  ASSERT_TRUE(AwaitScreenResults(1));
  ASSERT_TRUE(AwaitIdle());
  EXPECT_EQ(ScreenResults(), std::vector<Result>{E_SOCKET_CONN});
  EXPECT_EQ(Post(std::make_unique<EventNoop>()), S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(3));
  EXPECT_EQ(service_.Sent(), Labels({"Login", "UpdateFilter", "Noop"}));
}

// One mail that always fails must not hold up the mails behind it for ever.
TEST_F(EngineAnswerTest, NewMailFetchIsGivenUpAfterThreeFailures) {
  MakeEngine();
  LogIn();
  service_.Script({FailInSend(E_SOCKET_CONN), Answer(), FailInSend(E_RECV_TIMEOUT), Answer(),
                   FailLater(E_SOCKET_RECV)});
  EXPECT_EQ(Post(std::make_unique<EventFetchNewEmail>("m1", false)), S_OK);
  for (std::size_t round = 0; round < 3; ++round) {
    ASSERT_TRUE(AwaitSentAndIdle(2 + 2 * round));
    EXPECT_EQ(Post(std::make_unique<EventNoop>()), S_OK);
  }
  ASSERT_TRUE(AwaitSentAndIdle(7));
  EXPECT_EQ(service_.Sent(), Labels({"Login", "FetchNewEmail:m1", "Noop", "FetchNewEmail:m1",
                                     "Noop", "FetchNewEmail:m1", "Noop"}));
}

TEST_F(EngineAnswerTest, InterruptedMailIsFetchedAfterTheLogin) {
  settings_.Lock()->mailInProgress = "m9";
  MakeEngine();
  LogIn();
  ASSERT_TRUE(AwaitSentAndIdle(2));
  EXPECT_EQ(service_.Sent(), Labels({"Login", "FetchNewEmail:m9"}));
}

// A fetch kept after a transport failure, then a login: the interrupted mail
// is fetched once, not twice.
TEST_F(EngineAnswerTest, InterruptedMailAlreadyWaitingIsNotQueuedTwice) {
  MakeEngine();
  LogIn();
  service_.Script({FailInSend(E_SOCKET_CONN)});
  EXPECT_EQ(Post(std::make_unique<EventFetchNewEmail>("m1", false)), S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(2));
  settings_.Lock()->mailInProgress = "m1";
  LogIn();
  ASSERT_TRUE(AwaitSentAndIdle(4));
  EXPECT_EQ(CountSent("FetchNewEmail:m1"), 2u);
  EXPECT_EQ(service_.Sent().size(), 4u);
}

// The waiting list says where an interrupted mail goes: an RSS mail fetched
// again goes to the RSS folder.
TEST_F(EngineAnswerTest, InterruptedRssMailIsFetchedAgainAsRss) {
  {
    auto s = settings_.Lock();
    s->mailInProgress = "r4";
    s->KeepWaitingMail({"r4", true});
  }
  MakeEngine();
  LogIn();
  ASSERT_TRUE(AwaitSentAndIdle(2));
  EXPECT_EQ(service_.Sent(), Labels({"Login", "FetchNewEmail:r4:rss"}));
}

// Every mail that waits (the store refused it, or its answer never came)
// is asked for again at the login and at keep-alives, each after a
// back-off that grows with its tries; the log says how many wait.
TEST_F(EngineAnswerTest, WaitingMailIsFetchedAgainAtLoginsAndKeepAlivesWithABackOff) {
  {
    auto s = settings_.Lock();
    s->KeepWaitingMail({"w1", false, STG_E_MEDIUMFULL});
    s->KeepWaitingMail({"w2", true, STG_E_MEDIUMFULL});
  }
  MakeEngine();
  LogIn();
  ASSERT_TRUE(AwaitSentAndIdle(3));
  EXPECT_EQ(CountSent("FetchNewEmail:w1"), 1u);
  EXPECT_EQ(CountSent("FetchNewEmail:w2:rss"), 1u);
  EXPECT_EQ(LogCount("Mails waiting to be fetched again: 2"), 1u);

  // The fake answers do not store them: both still wait. A keep-alive
  // within their first back-off of one minute asks for nothing.
  ASSERT_EQ(Post(std::make_unique<EventNoop>()), S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(4));
  EXPECT_EQ(service_.Sent().back(), "Noop");
  EXPECT_EQ(LogCount("Mails waiting to be fetched again: 2"), 2u);

  clock_->Advance(SyncEngine::WaitingMailBackOffMs(1));
  ASSERT_EQ(Post(std::make_unique<EventNoop>()), S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(7));
  EXPECT_EQ(CountSent("FetchNewEmail:w1"), 2u);
  EXPECT_EQ(CountSent("FetchNewEmail:w2:rss"), 2u);

  // The second back-off is two minutes: one minute later nothing is due.
  clock_->Advance(SyncEngine::WaitingMailBackOffMs(1));
  ASSERT_EQ(Post(std::make_unique<EventNoop>()), S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(8));
  EXPECT_EQ(service_.Sent().back(), "Noop");
  clock_->Advance(SyncEngine::WaitingMailBackOffMs(1));
  ASSERT_EQ(Post(std::make_unique<EventNoop>()), S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(11));
  EXPECT_EQ(CountSent("FetchNewEmail:w1"), 3u);
}

TEST(WaitingMailBackOff, GrowsToHourly) {
  const std::int64_t minute = 60 * 1000;
  EXPECT_EQ(SyncEngine::WaitingMailBackOffMs(1), minute);
  EXPECT_EQ(SyncEngine::WaitingMailBackOffMs(2), 2 * minute);
  EXPECT_EQ(SyncEngine::WaitingMailBackOffMs(3), 5 * minute);
  EXPECT_EQ(SyncEngine::WaitingMailBackOffMs(5), 30 * minute);
  EXPECT_EQ(SyncEngine::WaitingMailBackOffMs(6), 60 * minute);
  EXPECT_EQ(SyncEngine::WaitingMailBackOffMs(40), 60 * minute);
}

struct LoginCase {
  const char* name;
  std::int32_t noopInterval;
  bool push;
};

class EngineLoginTest : public EngineFixture, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(EngineLoginTest, SuccessfulLoginSetsTheServiceState) {
  state_.Reset(ServiceState::kNoActiveAccount | ServiceState::kNetworkFailure);
  MakeEngine(GetParam().noopInterval);
  LogIn();
  const std::uint32_t bits = state_.Get();
  EXPECT_EQ(bits & (ServiceState::kNoActiveAccount | ServiceState::kNetworkFailure), 0u);
  const std::uint32_t set =
      ServiceState::kAccountActive | ServiceState::kWorking | ServiceState::kLoggedInOnce;
  EXPECT_EQ(bits & set, set);
  EXPECT_EQ(state_.Has(ServiceState::kStoppedBySchedule), !GetParam().push);
  if (GetParam().push) {
    EXPECT_TRUE(Eventually([&] { return service_.tunnelStarts() == 1; }));
    ASSERT_NE(service_.tunnelReceiver(), nullptr);
    EXPECT_NE(Log().find("登录成功，PUSH设置"), std::string::npos);
  } else {
    ASSERT_TRUE(AwaitSentAndIdle(2));
    EXPECT_EQ(service_.Sent(), Labels({"Login", "Noop"}));
    EXPECT_EQ(service_.tunnelStarts(), 0);
    EXPECT_NE(Log().find("登录成功，非PUSH设置"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, EngineLoginTest,
                         ::testing::Values(LoginCase{"Push", 1, true},
                                           LoginCase{"Polling", 30, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TimerCase {
  std::int32_t noopInterval;
  const char* posted;
};

class EngineTimerTest : public EngineFixture, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(EngineTimerTest, ExpiryKeepsAliveOrLogsInAfreshByTheInterval) {
  MakeEngine();
  LogIn();
  settings_.Lock()->system.noopInterval = GetParam().noopInterval;
  engine_->OnTimer();
  ASSERT_TRUE(AwaitSentAndIdle(2));
  EXPECT_EQ(service_.Sent()[1], GetParam().posted);
  EXPECT_EQ(statisticsSaves_.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Intervals, EngineTimerTest,
                         ::testing::Values(TimerCase{1, "Noop"}, TimerCase{10, "Noop"},
                                           TimerCase{29, "Noop"}, TimerCase{30, "Login"},
                                           TimerCase{120, "Login"}),
                         [](const auto& info) {
                           return "Interval" + std::to_string(info.param.noopInterval);
                         });

}  // namespace
}  // namespace orv::test
