/*
 * Checks where the outcome of a finished event is posted: to the window the event carries, else,
 * for a login, to the main window, else nowhere. Two recording targets play a requesting screen
 * and the main window; a test reports first, then settles the targets, then reads what they
 * recorded. Settling posts a sentinel, which counts as one message of the settled target. The
 * first-login flag outlives a fixture, so it is reset before and after each test.
 */
#include <gtest/gtest.h>

#include "events/Events.h"
#include "events/Messages.h"
#include "events/Report.h"
#include "tests/support/Eventually.h"
#include "tests/support/RecordingTarget.h"

namespace orv {
namespace {

using test::Eventually;
using test::RecordingTarget;

constexpr std::uint32_t kSentinel = 4242;

class ReportTest : public ::testing::Test {
 protected:
  ReportTest() { SetFirstLoginResultHandled(false); }
  ~ReportTest() override { SetFirstLoginResultHandled(false); }

  // Everything posted to `target` before this call has arrived once it returns.
  static void Settle(RecordingTarget& target) {
    // The sentinel is posted last, so seeing it means an earlier report is not just late but was
    // never sent. Without it, the checks for no message could pass too early.
    MessageRegistry::Instance().PostMessage(target.handle(), kSentinel, 0, 0);
    ASSERT_TRUE(Eventually([&] { return !target.messages(kSentinel).empty(); }));
  }

  RecordingTarget screen_{"ReportTestScreen"};
  RecordingTarget main_{kMainWindowClass};
};

TEST_F(ReportTest, ResultGoesToTheWaitingScreen) {
  ReportResult(EventUpdateFilter(SenderFilter{}, screen_.handle()), E_SOCKET_RECV);
  Settle(screen_);
  const auto done = screen_.messages(UM_REQUEST_DONE);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(static_cast<Result>(done[0].wParam), E_SOCKET_RECV);
  EXPECT_EQ(done[0].lParam, 0);
  Settle(main_);
  EXPECT_EQ(main_.count(), 1u);  // the sentinel only
}

TEST_F(ReportTest, CountTravelsInLParam) {
  ReportCount(EventFetchSMS(screen_.handle()), S_OK, 17);
  Settle(screen_);
  const auto done = screen_.messages(UM_REQUEST_DONE);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].wParam, 0);
  // The count has its own slot: wParam still holds the result, 0 for S_OK, and lParam holds 17.
  EXPECT_EQ(done[0].lParam, 17);
}

TEST_F(ReportTest, LoginWithoutWindowReportsToTheMainWindow) {
  ReportResult(EventLogin(UserRecord{}), S_OK);
  ReportResult(EventLogin(UserRecord{}), E_WRONG_PASSWORD);
  Settle(main_);
  const auto results = main_.messages(UM_LOGIN_RESULT);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].wParam, 0);
  EXPECT_EQ(results[1].wParam, E_WRONG_PASSWORD);
}

TEST_F(ReportTest, SuccessfulLoginStaysQuietOnceTheMainWindowHandledOne) {
  SetFirstLoginResultHandled(true);
  ReportResult(EventLogin(UserRecord{}), S_OK);
  // The handled flag silences only success; this failure is still posted.
  ReportResult(EventLogin(UserRecord{}), E_SOCKET_CONN);
  Settle(main_);
  const auto results = main_.messages(UM_LOGIN_RESULT);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(static_cast<Result>(results[0].wParam), E_SOCKET_CONN);
}

TEST_F(ReportTest, OtherEventsWithoutWindowReportNothing) {
  ReportResult(EventFetchAccount(), E_SOCKET_CONN);
  ReportResult(EventNoop(), E_SOCKET_CONN);
  ReportCount(EventFetchSMS(), S_OK, 3);
  Settle(main_);
  Settle(screen_);
  EXPECT_EQ(main_.count(), 1u);
  EXPECT_EQ(screen_.count(), 1u);
}

TEST_F(ReportTest, LoginWithWindowReportsToItsScreenOnly) {
  ReportResult(EventLogin(UserRecord{}, screen_.handle()), S_OK);
  Settle(screen_);
  Settle(main_);
  EXPECT_EQ(screen_.messages(UM_REQUEST_DONE).size(), 1u);
  EXPECT_TRUE(main_.messages(UM_LOGIN_RESULT).empty());
}

}  // namespace
}  // namespace orv
