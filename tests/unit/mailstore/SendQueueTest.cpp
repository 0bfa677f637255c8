// The queue of mail to send on the in-memory store and the manual clock:
// mail waits in the Outbox while logged out, is posted once logged in, is
// posted again when its back-off ends, and the whole Outbox is looked at
// whenever a send ends.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "events/Events.h"
#include "mailstore/OutgoingMailReader.h"
#include "mailstore/SendQueue.h"
#include "tests/support/ClockScope.h"
#include "tests/support/Eventually.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"
#include "tests/unit/mailstore/MailTestSupport.h"

namespace orv {
namespace {

using test::Eventually;

class SendQueueTest : public ::testing::Test {
 protected:
  SendQueueTest() {
    queue_.SetObserver([this](const SendQueueState& state) {
      std::lock_guard<std::mutex> guard(mutex_);
      states_.push_back(state);
    });
  }
  ~SendQueueTest() override { queue_.Stop(); }

  std::string Outgoing() {
    return EntryIdToText(test::WrittenMail(*account_.Folder(PR_IPM_OUTBOX_ENTRYID),
                                           {{MAPI_TO, "Bob", "bob@example.org"}}));
  }
  bool Reported(const SendQueueState& wanted) {
    std::lock_guard<std::mutex> guard(mutex_);
    return !states_.empty() && states_.back() == wanted;
  }
  std::string Posted(std::size_t i) {
    const EventSendEmail* event = reporter_.At<EventSendEmail>(i);
    return event != nullptr ? event->entryId : "";
  }
  // The mail waits, counted as waiting for the login and not posted; the
  // login posts it.
  void AwaitWaitingUntilTheLoginThenItsPost(const std::string& mail) {
    ASSERT_TRUE(Eventually([&] { return Reported({1, 1, 0, 0, 0}); }));
    EXPECT_EQ(reporter_.count(), 0u);
    settings_.Lock()->loggedIn = true;
    queue_.LoggedIn();
    ASSERT_TRUE(Eventually([&] { return reporter_.count() == 1; }));
    EXPECT_EQ(Posted(0), mail);
  }
  // What the send operation does with an attempt that fails.
  void FailAttempt(const std::string& entryId) {
    OutgoingMail mail;
    ASSERT_EQ(reader_.ReadMailToSend(entryId, mail), S_OK);
    ASSERT_EQ(reader_.RetryLater(entryId, E_SOCKET_CONN), S_OK);
    queue_.SendEnded(entryId);
  }

  test::ClockScope clock_;
  test::TempDir dir_;
  test::LogScope log_{dir_.path()};
  test::MemoryAccount account_;
  Settings settings_;
  test::ThreadedReporter reporter_;
  OutgoingMailReader reader_{account_.service()};
  SendQueue queue_{account_.service(), settings_};
  std::mutex mutex_;
  std::vector<SendQueueState> states_;
};

TEST_F(SendQueueTest, MailWaitsWhileLoggedOutAndIsPostedOnceLoggedIn) {
  const std::string mail = Outgoing();
  queue_.Start(reporter_);
  AwaitWaitingUntilTheLoginThenItsPost(mail);
  ASSERT_TRUE(Eventually([&] { return Reported({1, 0, 0, 1, 0}); }));
  // Posted and not yet ended: another look posts nothing more.
  const std::uint64_t waits = clock_->WaitsBegun();
  queue_.SendEnded("another mail");
  ASSERT_TRUE(clock_->AwaitWaitsBegun(waits + 1));
  EXPECT_EQ(reporter_.count(), 1u);
}

// What the listener posts while logged out is held, counted and posted
// after the login.
TEST_F(SendQueueTest, ASendPostedWhileLoggedOutIsHeldUntilTheLogin) {
  queue_.Start(reporter_);
  ASSERT_TRUE(Eventually([&] { return clock_->Waiters() >= 1; }));
  const std::string mail = Outgoing();
  EXPECT_EQ(queue_.PostEvent(std::make_unique<EventSendEmail>(mail)), S_OK);
  AwaitWaitingUntilTheLoginThenItsPost(mail);
  // Posted by the listener too, once logged in: still one.
  EXPECT_EQ(queue_.PostEvent(std::make_unique<EventSendEmail>(mail)), S_OK);
  EXPECT_EQ(reporter_.count(), 1u);
}

TEST_F(SendQueueTest, AFailedMailIsPostedAgainWhenItsBackOffEnds) {
  settings_.Lock()->loggedIn = true;
  const std::string mail = Outgoing();
  queue_.Start(reporter_);
  ASSERT_TRUE(Eventually([&] { return reporter_.count() == 1; }));
  FailAttempt(mail);
  ASSERT_TRUE(Eventually([&] { return Reported({1, 0, 1, 0, 60'000}); }));
  ASSERT_TRUE(clock_->AwaitDeadline(clock_->SteadyMs() + 60'000));
  EXPECT_EQ(reporter_.count(), 1u);

  clock_->Advance(59'999);
  EXPECT_EQ(reporter_.count(), 1u);
  clock_->Advance(1);
  ASSERT_TRUE(Eventually([&] { return reporter_.count() == 2; }));
  EXPECT_EQ(Posted(1), mail);

  // The second failure waits two minutes.
  FailAttempt(mail);
  ASSERT_TRUE(Eventually([&] { return Reported({1, 0, 1, 0, 120'000}); }));
  clock_->Advance(120'000);
  ASSERT_TRUE(Eventually([&] { return reporter_.count() == 3; }));
}

TEST_F(SendQueueTest, WhenASendEndsTheWholeOutboxIsLookedAt) {
  settings_.Lock()->loggedIn = true;
  const std::string first = Outgoing();
  queue_.Start(reporter_);
  ASSERT_TRUE(Eventually([&] { return reporter_.count() == 1; }));
  // Put into the Outbox while the first one's send runs; no notice of it
  // reaches the queue but the end of that send.
  const std::string second = Outgoing();
  FailAttempt(first);
  ASSERT_TRUE(Eventually([&] { return reporter_.count() == 2; }));
  EXPECT_EQ(Posted(1), second);
}

}  // namespace
}  // namespace orv
