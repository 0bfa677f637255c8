#include <gtest/gtest.h>

#include <string>

#include "config/SettingsFiles.h"
#include "protocol/SessionLogics.h"
#include "tests/unit/protocol/LogicTestSupport.h"

namespace orv {
namespace {

class LogicUpdatePassWordTest : public test::LogicTest {
 protected:
  LogicUpdatePassWordTest() {
    auto locked = settings_.Lock();
    locked->user.userName = "bob";
    locked->user.password = "old";
  }

  Result Handle(Result code) {
    LogicUpdatePassWord logic(event_, Context());
    return logic.HandleResponse(*MakeResponse(code, "<mxml><response/></mxml>"));
  }

  EventUpdatePassWord event_{"Neu-Pass", screen_.handle()};
};

TEST_F(LogicUpdatePassWordTest, SuccessStoresTheNewPasswordEncoded) {
  EXPECT_EQ(Handle(S_OK), S_OK);
  EXPECT_EQ(settings_.Lock()->user.password, "Neu-Pass");
  ASSERT_TRUE(FileExists(kConfigFile));
  // The pwd element must be there, otherwise the next check would also pass on a file that holds
  // no password at all.
  EXPECT_NE(FileText(kConfigFile).find("<pwd>"), std::string::npos);
  EXPECT_EQ(FileText(kConfigFile).find("Neu-Pass"), std::string::npos);
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{0}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"更改密码成功"}));
}

// The service has the new password; the screen hears that config.xml could
// not keep it, so the user knows it is gone after a restart.
TEST_F(LogicUpdatePassWordTest, OnAFullDiskTheScreenGetsTheDisksCode) {
  settings_.Lock()->saveOrder.SetFileWriter(
      [](const std::string&, std::string_view, mode_t) { return STG_E_MEDIUMFULL; });
  EXPECT_EQ(Handle(S_OK), STG_E_MEDIUMFULL);
  settings_.Lock()->saveOrder.SetFileWriter(nullptr);
  EXPECT_EQ(settings_.Lock()->user.password, "Neu-Pass");
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{STG_E_MEDIUMFULL}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{
                              "Settings file could not be written: config.xml", "更改密码成功"}));
}

TEST_F(LogicUpdatePassWordTest, FailureKeepsTheOldPassword) {
  EXPECT_EQ(Handle(E_ACCOUNT_STATE), E_ACCOUNT_STATE);
  EXPECT_EQ(settings_.Lock()->user.password, "old");
  EXPECT_FALSE(FileExists(kConfigFile));
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{500}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"更改密码失败500"}));
}

// No answer exists in this case, so the error code itself becomes the screen's result.
TEST_F(LogicUpdatePassWordTest, TransportFailureIsReportedToTheScreen) {
  LogicUpdatePassWord logic(event_, Context());
  logic.OnTransportError(E_SOCKET_CONN);
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{E_SOCKET_CONN}));
}

}  // namespace
}  // namespace orv
