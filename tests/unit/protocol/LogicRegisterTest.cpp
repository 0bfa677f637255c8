#include <gtest/gtest.h>

#include <string>

#include "config/SettingsFiles.h"
#include "events/Events.h"
#include "protocol/SessionLogics.h"
#include "tests/unit/protocol/LogicTestSupport.h"

namespace orv {
namespace {

class LogicRegisterTest : public test::LogicTest {
 protected:
  Result Handle(Result code, const char* xml) {
    LogicRegister logic(event_, Context());
    return logic.HandleResponse(*MakeResponse(code, xml));
  }

  EventRegister event_{"alice", "s3cret", screen_.handle()};
};

TEST_F(LogicRegisterTest, SuccessStoresTheUserAndSavesBothFiles) {
  const std::string id(70, 'R');
  EXPECT_EQ(
      Handle(S_OK, ("<mxml><response><sessionid>" + id + "</sessionid></response></mxml>").c_str()),
      S_OK);
  {
    auto locked = settings_.Lock();
    EXPECT_EQ(locked->sessionId, id);
    EXPECT_EQ(locked->user.userName, "alice");
    EXPECT_EQ(locked->user.password, "s3cret");
    EXPECT_EQ(locked->activeStatus, 1);
    EXPECT_TRUE(locked->registrationStatus);
  }
  EXPECT_NE(FileText(kConfigFile).find("<username>alice</username>"), std::string::npos);
  EXPECT_EQ(FileText(kConfigFile).find("s3cret"), std::string::npos);  // stored encoded
  EXPECT_NE(FileText(kLocalFile).find("<active_status value=\"1\"/>"), std::string::npos);
  EXPECT_NE(FileText(kLocalFile).find("<register_status value=\"1\"/>"), std::string::npos);
  EXPECT_EQ(reporter_.results, (std::vector<Result>{S_OK}));
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{0}));
  EXPECT_TRUE(LogEntries().empty());
}

TEST_F(LogicRegisterTest, TakenNameClearsTheRegistrationStatusInMemoryOnly) {
  settings_.Lock()->registrationStatus = true;
  EXPECT_EQ(Handle(E_USER_EXISTS, "<mxml><response errorcode=\"403\"/></mxml>"), E_USER_EXISTS);
  EXPECT_FALSE(settings_.Lock()->registrationStatus);
  EXPECT_EQ(settings_.Lock()->user.userName, "");
  EXPECT_FALSE(FileExists(kLocalFile));
  EXPECT_FALSE(FileExists(kConfigFile));
  EXPECT_TRUE(reporter_.results.empty());
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{403}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"注册失败403"}));
}

// The service registered the user but opened no session: the registration
// has failed for the screen, and the user record keeps the name and
// password, so that registering again logs in with them.
TEST_F(LogicRegisterTest, AnswerWithoutASessionIdIsAFailedRegistrationThatKeepsTheUser) {
  settings_.Lock()->registrationStatus = true;
  EXPECT_EQ(Handle(S_OK, "<mxml><response/></mxml>"), E_WRONG_RESPONSE);
  EXPECT_FALSE(settings_.Lock()->registrationStatus);
  EXPECT_EQ(settings_.Lock()->user.userName, "alice");
  EXPECT_NE(FileText(kConfigFile).find("<username>alice</username>"), std::string::npos);
  EXPECT_FALSE(FileExists(kLocalFile));
  EXPECT_TRUE(reporter_.results.empty());
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{E_WRONG_RESPONSE}));
}

// The program ended between the two saves of a registration: config.xml
// holds the user, local.xml says unregistered, and the service refuses the
// repeated registration as a taken name. The name and password are the
// stored ones: a login with them follows, carrying the screen.
TEST_F(LogicRegisterTest, TakenNameWithTheStoredUsersPasswordLogsInWithIt) {
  {
    auto locked = settings_.Lock();
    locked->user.userName = "alice";
    locked->user.password = "s3cret";
    locked->user.server = "mail.example.cn";
  }
  EXPECT_EQ(Handle(E_USER_EXISTS, "<mxml><response errorcode=\"403\"/></mxml>"), E_USER_EXISTS);
  EXPECT_TRUE(ScreenResults().empty());  // the login's result goes there
  ASSERT_EQ(reporter_.posted.size(), 1u);
  const auto* login = dynamic_cast<const EventLogin*>(reporter_.posted[0].get());
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(login->user.userName, "alice");
  EXPECT_EQ(login->user.password, "s3cret");
  EXPECT_EQ(login->user.server, "mail.example.cn");
  EXPECT_EQ(login->GetWindow(), screen_.handle());
  EXPECT_TRUE(login->completesRegistration);
  EXPECT_FALSE(settings_.Lock()->registrationStatus);
}

TEST_F(LogicRegisterTest, TakenNameWithAnotherPasswordIsTheUsualFailure) {
  for (const char* stored : {"other", ""}) {
    {
      auto locked = settings_.Lock();
      locked->user.userName = *stored == 0 ? "" : "alice";
      locked->user.password = stored;
    }
    EXPECT_EQ(Handle(E_USER_EXISTS, "<mxml><response errorcode=\"403\"/></mxml>"), E_USER_EXISTS);
  }
  EXPECT_TRUE(reporter_.posted.empty());
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{403, 403}));
}

TEST_F(LogicRegisterTest, TransportFailureIsReportedToTheScreen) {
  LogicRegister logic(event_, Context());
  logic.OnTransportError(E_RECV_TIMEOUT);
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{E_RECV_TIMEOUT}));
}

}  // namespace
}  // namespace orv
