/*
 * Checks how a result code becomes a log line, a message to the waiting screen and a return value.
 * The fixture keeps the log entries and screen messages, and the tests compare them after feeding
 * in codes.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "events/Events.h"
#include "protocol/Outcome.h"
#include "tests/unit/protocol/LogicTestSupport.h"

namespace orv {
namespace {

class OutcomeTest : public test::LogicTest {};

TEST_F(OutcomeTest, EntriesFollowTheTextsAndTheCodeRule) {
  LogOutcome({"成功", "失败"}, S_OK);
  LogOutcome({"成功", "失败"}, E_USER_STATE);
  LogOutcome({"成功", "失败", false}, E_SOCKET_CONN);
  LogOutcome({nullptr, "注册失败"}, S_OK);
  LogOutcome({"x", nullptr}, E_FAIL);
  LogOutcome({"成功", "失败"}, E_SOCKET_CONN);
  // Six calls leave four entries: a null text logs nothing, success carries no number, and the
  // false in the third call drops the number that the same code prints in the last.
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"成功", "失败406", "失败", "失败-88067576"}));
}

TEST_F(OutcomeTest, FailureIsReportedToTheWaitingScreen) {
  EventVerifyUser event("t", screen_.handle());
  EXPECT_EQ(FailWith(event, {"好", "坏"}, E_ENTRY_EXISTS), E_ENTRY_EXISTS);
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{414}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"坏414"}));
}

TEST_F(OutcomeTest, RequestThatCannotBeBuiltIsReported) {
  EventVerifyUser event("t", screen_.handle());
  EXPECT_EQ(BuildOrReport(event, [] { return S_OK; }), S_OK);
  EXPECT_EQ(BuildOrReport(event, []() -> Result { throw std::bad_alloc(); }), E_OUTOFMEMORY);
  EXPECT_EQ(BuildOrReport(event, [] { return E_FAIL; }), E_FAIL);
  // The successful build sends the screen nothing, while the thrown bad_alloc is reported like a
  // returned code.
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{E_OUTOFMEMORY, E_FAIL}));
}

}  // namespace
}  // namespace orv
