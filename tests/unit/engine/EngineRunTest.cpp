// Running events: order, the login before work, requests that cannot be
// built or sent, and posting from many threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

#include "tests/unit/engine/EngineFixture.h"

namespace orv::test {
namespace {

class EngineRunTest : public EngineFixture {};

TEST_F(EngineRunTest, WorkPostedWhileLoggedOutRunsAfterALogin) {
  MakeEngine();
  ASSERT_EQ(Post(std::make_unique<EventFetchFilter>(screen_.handle())), S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(2));
  EXPECT_EQ(service_.Sent(), Labels({"Login", "FetchFilter"}));
  ASSERT_TRUE(AwaitScreenResults(1));
  EXPECT_EQ(ScreenResults(), std::vector<Result>{S_OK});
  EXPECT_TRUE(settings_.Lock()->loggedIn);
}

TEST_F(EngineRunTest, WaitingEventsRunByPriorityNewestFirst) {
  MakeEngine();
  LogIn();
  service_.Script({Hold()});
  EXPECT_EQ(Post(MailConfig("running")), S_OK);
  ASSERT_TRUE(service_.AwaitSent(2));
  EXPECT_EQ(Post(MailConfig("a")), S_OK);
  EXPECT_EQ(Post(MailConfig("b")), S_OK);
  EXPECT_EQ(Post(std::make_unique<EventListEmail>()), S_OK);  // priority 2
  EXPECT_EQ(Post(MailConfig("c")), S_OK);
  EXPECT_EQ(Post(std::make_unique<EventLogin>(UserRecord{})), S_OK);  // priority 4
  service_.AnswerHeld(S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(7));
  EXPECT_EQ(service_.Sent(),
            Labels({"Login", "FetchMailConfig:running", "Login", "FetchMailConfig:c",
                    "FetchMailConfig:b", "FetchMailConfig:a", "ListEmail"}));
}

// Each MESSAGE of the service posts a list, and each list names every mail
// not fetched yet: what already waits is not asked for again.
TEST_F(EngineRunTest, AWaitingListOrFetchOfTheSameMailIsNotAskedForTwice) {
  MakeEngine();
  LogIn();
  service_.Script({Hold()});
  EXPECT_EQ(Post(MailConfig("running")), S_OK);
  ASSERT_TRUE(service_.AwaitSent(2));
  EXPECT_EQ(Post(std::make_unique<EventFetchNewEmail>("m1", false)), S_OK);
  EXPECT_EQ(Post(std::make_unique<EventFetchNewEmail>("m1", false)), S_OK);
  EXPECT_EQ(Post(std::make_unique<EventFetchNewEmail>("m2", false)), S_OK);
  EXPECT_EQ(Post(std::make_unique<EventListEmail>()), S_OK);
  EXPECT_EQ(Post(std::make_unique<EventListEmail>()), S_OK);
  // The main window's list waits for its own answer: it is never dropped.
  EXPECT_EQ(Post(std::make_unique<EventListEmail>(kPriorityNormal, screen_.handle())), S_OK);
  service_.AnswerHeld(S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(6));
  EXPECT_EQ(service_.Sent(), Labels({"Login", "FetchMailConfig:running", "ListEmail", "ListEmail",
                                     "FetchNewEmail:m2", "FetchNewEmail:m1"}));
  ASSERT_TRUE(AwaitScreenResults(1));
}

TEST_F(EngineRunTest, PutBackEventRunsBeforeAWaitingLogin) {
  MakeEngine();
  LogIn();
  service_.Script({Hold()});
  EXPECT_EQ(Post(std::make_unique<EventUpdateFilter>(SenderFilter{}, screen_.handle())), S_OK);
  ASSERT_TRUE(service_.AwaitSent(2));
  EXPECT_EQ(Post(std::make_unique<EventLogin>(UserRecord{})), S_OK);
  service_.AnswerHeld(E_WRONG_RESPONSE);
  ASSERT_TRUE(clock_->AwaitWaiters(2));  // the engine timer and the pause
  clock_->Advance(SyncEngine::kUnreadableRetryMs);
  ASSERT_TRUE(AwaitSentAndIdle(4));
  EXPECT_EQ(service_.Sent(), Labels({"Login", "UpdateFilter", "UpdateFilter", "Login"}));
}

TEST_F(EngineRunTest, RequestThatCannotBeBuiltIsReleasedAndTheNextRuns) {
  MakeEngine();
  LogIn();
  journal_.FailBuildOf("UpdateFilter");
  service_.Script({Hold()});
  EXPECT_EQ(Post(MailConfig("running")), S_OK);
  ASSERT_TRUE(service_.AwaitSent(2));
  EXPECT_EQ(Post(MailConfig("after")), S_OK);
  EXPECT_EQ(Post(std::make_unique<EventUpdateFilter>(SenderFilter{}, screen_.handle())), S_OK);
  service_.AnswerHeld(S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(3));
  EXPECT_EQ(service_.Sent(), Labels({"Login", "FetchMailConfig:running", "FetchMailConfig:after"}));
  const auto builds = journal_.EntriesStartingWith("build UpdateFilter");
  EXPECT_EQ(builds.size(), 1u);
  EXPECT_NE(Log().find("事件类型6"), std::string::npos);
}

TEST_F(EngineRunTest, BuildFailureWhilePostingIsReturnedToThePoster) {
  MakeEngine();
  LogIn();
  journal_.FailBuildOf("UpdateFilter");
  EXPECT_EQ(Post(std::make_unique<EventUpdateFilter>(SenderFilter{})), E_FAIL);
  EXPECT_FALSE(engine_->IsBusy());
}

// The session could not even start the exchange: the event ends with that
// code on the screen instead of staying current for ever.
TEST_F(EngineRunTest, SendThatFailsEndsTheEventWithItsCode) {
  MakeEngine();
  LogIn();
  service_.Script({RefuseSend(E_OUTOFMEMORY)});
  EXPECT_EQ(Post(std::make_unique<EventUpdateFilter>(SenderFilter{}, screen_.handle())), S_OK);
  ASSERT_TRUE(AwaitScreenResults(1));
  EXPECT_EQ(ScreenResults(), std::vector<Result>{E_OUTOFMEMORY});
  EXPECT_FALSE(engine_->IsBusy());
  EXPECT_EQ(Post(MailConfig("next")), S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(3));
}

TEST_F(EngineRunTest, ReleaseIsLoggedWithTheOperationCode) {
  MakeEngine();
  LogIn();
  EXPECT_EQ(Post(std::make_unique<EventUpdateFilter>(SenderFilter{}, screen_.handle())), S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(2));
  ASSERT_TRUE(AwaitScreenResults(1));
  const std::string log = Log();
  EXPECT_NE(log.find("事件类型1\r\n"), std::string::npos);
  EXPECT_NE(log.find("事件类型6\r\n"), std::string::npos);
}

TEST_F(EngineRunTest, NullEventIsRefused) {
  MakeEngine();
  EXPECT_EQ(engine_->PostEvent(nullptr), E_FAIL);
  EXPECT_TRUE(service_.Sent().empty());
}

// Run under ThreadSanitizer: posts from several threads, follow-up events
// posted from the I/O thread while it handles answers.
TEST_F(EngineRunTest, EventsPostedFromSeveralThreadsEachRunOnce) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 30;
  MakeEngine();
  LogIn();
  std::atomic<int> listed{0};
  journal_.OnAnswer("ListEmail", [&](IEventReporter& reporter, const IEvent&) {
    const int list = listed++;
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(reporter.PostEvent(std::make_unique<EventFetchNewEmail>(
                    "m" + std::to_string(list) + "-" + std::to_string(i), false)),
                S_OK);
    }
  });
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([this, t] {
      for (int i = 0; i < kPerThread; ++i) {
        EXPECT_EQ(
            Post(MailConfig("t" + std::to_string(t) + "-" + std::to_string(i), screen_.handle())),
            S_OK);
        // With a window: a list the service announced would be merged with
        // one that already waits.
        if (i % 10 == 0) {
          EXPECT_EQ(Post(std::make_unique<EventListEmail>(kPriorityNormal, screen_.handle())),
                    S_OK);
        }
      }
    });
  }
  for (auto& poster : posters) poster.join();
  const std::size_t lists = kThreads * 3;
  const std::size_t expected = 1 + kThreads * kPerThread + lists + 2 * lists;
  ASSERT_TRUE(AwaitSentAndIdle(expected));
  ASSERT_TRUE(AwaitScreenResults(kThreads * kPerThread));
  std::map<std::string, int> counts;
  for (const std::string& label : service_.Sent()) ++counts[label];
  EXPECT_EQ(service_.Sent().size(), expected);
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kPerThread; ++i) {
      EXPECT_EQ(counts["FetchMailConfig:t" + std::to_string(t) + "-" + std::to_string(i)], 1);
    }
  }
  for (std::size_t list = 0; list < lists; ++list) {
    EXPECT_EQ(counts["FetchNewEmail:m" + std::to_string(list) + "-0"], 1);
    EXPECT_EQ(counts["FetchNewEmail:m" + std::to_string(list) + "-1"], 1);
  }
}

// A service that repeats its keywords while one exchange is outstanding
// adds one waiting event per kind of work, not one per line; what screens
// ask for is never merged.
TEST_F(EngineRunTest, NotificationsForWorkThatAlreadyWaitsAddNothing) {
  MakeEngine();
  LogIn();
  service_.Script({Hold()});
  EXPECT_EQ(Post(MailConfig("running")), S_OK);
  ASSERT_TRUE(service_.AwaitSent(2));
  for (int line = 0; line < 10000; ++line) {
    EXPECT_EQ(Post(std::make_unique<EventListEmail>()), S_OK);
    EXPECT_EQ(Post(std::make_unique<EventFetchFilter>()), S_OK);
    EXPECT_EQ(Post(std::make_unique<EventFetchAccountStatus>()), S_OK);
    EXPECT_EQ(Post(std::make_unique<EventNoop>()), S_OK);
  }
  for (int tap = 0; tap < 2; ++tap) {
    EXPECT_EQ(Post(std::make_unique<EventListEmail>(kPriorityNormal, screen_.handle())), S_OK);
  }
  service_.AnswerHeld(S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(8));
  std::vector<std::string> sent = service_.Sent();
  std::sort(sent.begin() + 2, sent.end());
  EXPECT_EQ(sent, Labels({"Login", "FetchMailConfig:running", "Event8/4", "FetchFilter",
                          "ListEmail", "ListEmail", "ListEmail", "Noop"}));
  ASSERT_TRUE(AwaitScreenResults(2));
}

}  // namespace
}  // namespace orv::test
