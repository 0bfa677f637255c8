// Withdrawing events: waiting ones, the running one, and the races with the
// I/O thread's hand-over of an answer.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "tests/unit/engine/EngineFixture.h"

namespace orv::test {
namespace {

class EngineCancelTest : public EngineFixture {
 protected:
  // Logs in and leaves one event running on a held exchange.
  const IEvent* RunHeld() {
    MakeEngine();
    LogIn();
    service_.Script({Hold()});
    const IEvent* running =
        PostKept(std::make_unique<EventUpdateFilter>(SenderFilter{}, screen_.handle()));
    EXPECT_TRUE(service_.AwaitSent(2));
    return running;
  }
};

TEST_F(EngineCancelTest, WaitingEventLeavesTheQueue) {
  RunHeld();
  const IEvent* waiting = PostKept(MailConfig("withdrawn"));
  EXPECT_EQ(Post(MailConfig("kept")), S_OK);
  EXPECT_EQ(engine_->CancelEvent(waiting), S_OK);
  service_.AnswerHeld(S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(3));
  EXPECT_EQ(service_.Sent(), Labels({"Login", "UpdateFilter", "FetchMailConfig:kept"}));
  EXPECT_EQ(service_.cancels(), 0);
}

TEST_F(EngineCancelTest, CancellingOnePimEventRemovesEveryWaitingPimEvent) {
  RunHeld();
  EXPECT_EQ(Post(std::make_unique<EventFetchPim>(0, 2)), S_OK);
  const IEvent* calendar = PostKept(std::make_unique<EventFetchPim>(1, 2));
  EXPECT_EQ(Post(MailConfig("other")), S_OK);
  EXPECT_EQ(Post(std::make_unique<EventUpdatePim>(2, 2, true)), S_OK);
  EXPECT_EQ(engine_->CancelEvent(calendar), S_OK);
  service_.AnswerHeld(S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(3));
  EXPECT_EQ(service_.Sent(), Labels({"Login", "UpdateFilter", "FetchMailConfig:other"}));
}

// The handle of an event that has ended is only compared, never followed
// (AddressSanitizer would catch a use of the freed event).
TEST_F(EngineCancelTest, HandleOfAnEndedEventIsIgnored) {
  MakeEngine();
  LogIn();
  const IEvent* ended = PostKept(MailConfig("done"));
  ASSERT_TRUE(AwaitSentAndIdle(2));
  EXPECT_EQ(engine_->CancelEvent(ended), S_OK);
  EXPECT_EQ(engine_->CancelEvent(nullptr), E_FAIL);
  EXPECT_EQ(service_.cancels(), 0);
}

TEST_F(EngineCancelTest, RunningEventIsWithdrawnAndItsLateAnswerDropped) {
  const IEvent* running = RunHeld();
  EXPECT_EQ(Post(MailConfig("waiting")), S_OK);
  EXPECT_EQ(engine_->CancelEvent(running), S_OK);
  EXPECT_EQ(service_.cancels(), 1);
  ASSERT_TRUE(AwaitIdle());
  service_.DeliverStale(S_OK);
  // The cancel does not resume the queue; the keep-alive, 60 s later, does.
  ASSERT_TRUE(clock_->AwaitWaitsBegun(2));  // the login's wait, cut short by the reschedule
  clock_->Advance(SyncEngine::kRetryInterval * 1000LL);
  ASSERT_TRUE(AwaitSentAndIdle(4));
  EXPECT_EQ(service_.Sent(), Labels({"Login", "UpdateFilter", "Noop", "FetchMailConfig:waiting"}));
  EXPECT_TRUE(journal_.EntriesStartingWith("answer UpdateFilter").empty());
  EXPECT_TRUE(ScreenResults().empty());
  EXPECT_NE(Log().find("事件类型6"), std::string::npos);
}

// The cancel meets the event after the engine made it current and before
// its request went to the session: it is never sent, and the engine goes on.
TEST_F(EngineCancelTest, EventCancelledBeforeItsRequestGoesOutIsNeverSent) {
  MakeEngine();
  LogIn();
  auto event = std::make_unique<EventUpdatePassWord>("new-secret", screen_.handle());
  const IEvent* handle = event.get();
  Result cancelled = E_FAIL;
  BeforeNextSend([&] { cancelled = engine_->CancelEvent(handle); });
  EXPECT_EQ(Post(std::move(event)), S_OK);
  EXPECT_EQ(cancelled, S_OK);
  ASSERT_TRUE(AwaitIdle());
  EXPECT_EQ(service_.Sent(), Labels({"Login"}));
  EXPECT_EQ(service_.refusedSends(), 0);  // not even handed to the session
  EXPECT_TRUE(journal_.EntriesStartingWith("answer UpdatePassWord").empty());
  EXPECT_TRUE(journal_.EntriesStartingWith("failure UpdatePassWord").empty());
  EXPECT_EQ(Post(MailConfig("next")), S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(2));
  EXPECT_EQ(service_.Sent(), Labels({"Login", "FetchMailConfig:next"}));
  EXPECT_TRUE(ScreenResults().empty());
}

TEST_F(EngineCancelTest, CancelRefusedBySessionReturnsFailAndTheAnswerCounts) {
  const IEvent* running = RunHeld();
  service_.RefuseCancels(true);
  EXPECT_EQ(engine_->CancelEvent(running), E_FAIL);
  EXPECT_TRUE(engine_->IsBusy());
  service_.AnswerHeld(S_OK);
  ASSERT_TRUE(AwaitScreenResults(1));
  EXPECT_EQ(ScreenResults(), std::vector<Result>{S_OK});
  ASSERT_TRUE(AwaitIdle());
}

// The I/O thread finishes the event, and would start the next one, while the
// cancel is under way: the next event waits until the refusal is settled (so
// the cancel cannot abandon its exchange) and then runs without any poster.
TEST_F(EngineCancelTest, AnswerHandedOverDuringTheCancelStillStartsTheNextEvent) {
  MakeEngine();
  LogIn();
  service_.Script({HoldAnswered(S_OK)});
  const IEvent* running =
      PostKept(std::make_unique<EventUpdateFilter>(SenderFilter{}, screen_.handle()));
  EXPECT_EQ(Post(MailConfig("next")), S_OK);
  ASSERT_TRUE(service_.AwaitHandOverWaiting());
  service_.HandOverDuringCancel(true);
  EXPECT_EQ(engine_->CancelEvent(running), E_FAIL);
  ASSERT_TRUE(AwaitSentAndIdle(3));
  EXPECT_EQ(service_.Sent(), Labels({"Login", "UpdateFilter", "FetchMailConfig:next"}));
  ASSERT_TRUE(AwaitScreenResults(1));
  EXPECT_EQ(ScreenResults(), std::vector<Result>{S_OK});
}

// An operation holds the engine lock while it waits for the user-interface
// thread (a question to the main window). A cancel from that thread must
// return at once instead of waiting for the lock.
TEST_F(EngineCancelTest, CancelNeverWaitsForTheEngineLock) {
  MakeEngine();
  LogIn();
  std::promise<void> handling;
  std::promise<void> answered;
  std::future<void> answer = answered.get_future();
  bool answeredInTime = false;
  journal_.OnAnswer("UpdateFilter", [&](IEventReporter&, const IEvent&) {
    handling.set_value();
    answeredInTime = answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  });
  service_.Script({HoldAnswered(S_OK)});
  const IEvent* running =
      PostKept(std::make_unique<EventUpdateFilter>(SenderFilter{}, screen_.handle()));
  const IEvent* waiting = PostKept(MailConfig("withdrawn"));
  ASSERT_TRUE(service_.AwaitHandOverWaiting());
  service_.ReleaseHandOver();
  handling.get_future().wait();
  EXPECT_EQ(engine_->CancelEvent(running), E_FAIL);  // its answer is being handled
  EXPECT_EQ(engine_->CancelEvent(waiting), S_OK);
  EXPECT_EQ(engine_->Stop(), ENGINE_STOP_REFUSED);
  answered.set_value();
  ASSERT_TRUE(AwaitScreenResults(1));
  ASSERT_TRUE(AwaitIdle());
  EXPECT_TRUE(answeredInTime);
  EXPECT_EQ(service_.Sent(), Labels({"Login", "UpdateFilter"}));
}

// A transport failure reported while the cancel is under way ends the event
// as cancelled: the screen that withdrew it hears nothing.
TEST_F(EngineCancelTest, FailureOfACancelledExchangeIsNotReported) {
  const IEvent* running = RunHeld();
  service_.FailDuringCancel(E_SOCKET_RECV);
  EXPECT_EQ(engine_->CancelEvent(running), S_OK);
  ASSERT_TRUE(AwaitIdle());
  EXPECT_TRUE(journal_.EntriesStartingWith("failure").empty());
  EXPECT_EQ(Post(MailConfig("next")), S_OK);
  ASSERT_TRUE(AwaitSentAndIdle(3));
  EXPECT_TRUE(ScreenResults().empty());
}

}  // namespace
}  // namespace orv::test
