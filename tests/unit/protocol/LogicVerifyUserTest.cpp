/*
 * Checks how the verify-user operation treats the service's answer, a broken connection and an
 * event whose operation it cannot name. The tests run LogicVerifyUser on the fixture's one event,
 * which is bound to the test screen, and then compare the results the screen received and, for
 * answers, the log lines.
 */
#include <gtest/gtest.h>

#include "protocol/SessionLogics.h"
#include "tests/unit/protocol/LogicTestSupport.h"

namespace orv {
namespace {

class LogicVerifyUserTest : public test::LogicTest {
 protected:
  Result Handle(Result code) {
    LogicVerifyUser logic(event_, Context());
    return logic.HandleResponse(*MakeResponse(code, "<mxml><response/></mxml>"));
  }

  EventVerifyUser event_{"20260101120000123", screen_.handle()};
};

TEST_F(LogicVerifyUserTest, OutcomeIsLoggedAndReported) {
  EXPECT_EQ(Handle(S_OK), S_OK);
  EXPECT_EQ(Handle(E_USER_STATE), E_USER_STATE);
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{0, 406}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"验证帐号成功", "验证帐号失败406"}));
  EXPECT_TRUE(reporter_.results.empty());
}

TEST_F(LogicVerifyUserTest, TransportFailureIsReportedToTheScreen) {
  LogicVerifyUser logic(event_, Context());
  logic.OnTransportError(E_SOCKET_SEND);
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{E_SOCKET_SEND}));
}

TEST_F(LogicVerifyUserTest, EventWithAnUnnamedOperationSendsNothingAndIsReported) {
  event_.operation = 10;
  LogicVerifyUser logic(event_, Context());
  Request request;
  EXPECT_EQ(logic.BuildRequest(request), E_FAIL);
  // The refusal comes before the document is touched, so it has no first child, and the screen
  // gets the same E_FAIL as the caller.
  EXPECT_EQ(request.document.FirstChild(), nullptr);
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{E_FAIL}));
}

}  // namespace
}  // namespace orv
