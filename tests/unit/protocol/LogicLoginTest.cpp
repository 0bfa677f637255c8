#include <gtest/gtest.h>

#include <string>

#include "config/SettingsFiles.h"
#include "protocol/SessionLogics.h"
#include "tests/unit/protocol/LogicTestSupport.h"

namespace orv {
namespace {

class LogicLoginTest : public test::LogicTest {
 protected:
  // Starts from an active user with an old session id, so both a cleared value and an untouched
  // one can be told from the defaults.
  LogicLoginTest() {
    auto locked = settings_.Lock();
    locked->activeStatus = 1;
    locked->sessionId = "OLD";
  }

  // Creates a new LogicLogin for each answer but reuses event_, so changes a test makes to the
  // event apply to its later calls.
  Result Handle(Result code, const char* xml) {
    LogicLogin logic(event_, Context());
    return logic.HandleResponse(*MakeResponse(code, xml));
  }

  std::string SessionId() { return settings_.Lock()->sessionId; }

  EventLogin event_{UserRecord{"bob", "pw", "host", 80, ""}, screen_.handle()};
};

TEST_F(LogicLoginTest, SuccessKeepsTheSessionIdAndStartsTheEngine) {
  EXPECT_EQ(Handle(S_OK, "<mxml><response><sessionid>ABC123</sessionid></response></mxml>"), S_OK);
  EXPECT_EQ(SessionId(), "ABC123");
  EXPECT_EQ(reporter_.results, (std::vector<Result>{S_OK}));
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{0}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"Login成功"}));
}

// An answer that opens no session is no success: the engine hears nothing
// (it stays logged out) and the screen gets the unreadable-answer code.
TEST_F(LogicLoginTest, AnswerWithoutASessionIdIsAFailedLogin) {
  // The three answers have no sessionid element, an empty one, and one containing a space. Each
  // ends with an empty session id, so the earlier "OLD" does not survive.
  for (const char* xml :
       {"<mxml><response/></mxml>", "<mxml><response><sessionid/></response></mxml>",
        "<mxml><response><sessionid>a b</sessionid></response></mxml>"}) {
    EXPECT_EQ(Handle(S_OK, xml), E_WRONG_RESPONSE) << xml;
    EXPECT_EQ(SessionId(), "") << xml;
  }
  EXPECT_TRUE(reporter_.results.empty());
  EXPECT_EQ(ScreenResults(),
            (std::vector<MessageParam>{E_WRONG_RESPONSE, E_WRONG_RESPONSE, E_WRONG_RESPONSE}));
  // Each failed answer logs its reason first and then the result, so entries 0 and 1 belong to the
  // first answer.
  EXPECT_EQ(LogEntries()[0], "Login应答中没有可用的sessionid");
  EXPECT_EQ(LogEntries()[1], "Login失败" + std::to_string(E_WRONG_RESPONSE));
  EXPECT_EQ(settings_.Lock()->activeStatus, 1);
}

TEST_F(LogicLoginTest, LongSessionIdIsKeptWhole) {
  const std::string id(70, 'S');
  EXPECT_EQ(
      Handle(S_OK, ("<mxml><response><sessionid>" + id + "</sessionid></response></mxml>").c_str()),
      S_OK);
  EXPECT_EQ(SessionId(), id);
}

TEST_F(LogicLoginTest, OversizedSessionIdIsCutWithoutBeingLogged) {
  const std::string id = std::string(kSessionIdMaxLength, 'A') + "TAILTAIL";
  EXPECT_EQ(
      Handle(S_OK, ("<mxml><response><sessionid>" + id + "</sessionid></response></mxml>").c_str()),
      S_OK);
  EXPECT_EQ(SessionId(), id.substr(0, kSessionIdMaxLength));
  for (const std::string& entry : LogEntries()) {
    EXPECT_EQ(entry.find("AAAA"), std::string::npos) << entry;
  }
  ASSERT_EQ(LogEntries().size(), 2u);
  EXPECT_EQ(LogEntries()[0], "sessionid过长，已截断，原长度1031");
  EXPECT_EQ(LogEntries()[1], "Login成功");
}

TEST_F(LogicLoginTest, SessionIdThatCouldRewriteTheRequestLinesIsRefused) {
  for (const char* id : {"abc&#13;&#10;Host: evil", "a b", "a;b", "a\"b"}) {
    settings_.Lock()->sessionId = "old";
    EXPECT_EQ(Handle(S_OK, (std::string("<mxml><response><sessionid>") + id +
                            "</sessionid></response></mxml>")
                               .c_str()),
              E_WRONG_RESPONSE);
    EXPECT_EQ(SessionId(), "") << id;
  }
  EXPECT_EQ(LogEntries()[0], "sessionid含有非法字符，已忽略");
}

// The login that a registration's taken name led to completes that
// registration; refused, it tells the registration screen that the name is
// taken.
TEST_F(LogicLoginTest, ALoginThatCompletesARegistrationMarksItInLocalXml) {
  event_.completesRegistration = true;
  // Starts at 0 so that the rise to 1, in memory and in the local file, can only come from this
  // login.
  settings_.Lock()->activeStatus = 0;
  EXPECT_EQ(Handle(S_OK, "<mxml><response><sessionid>S1</sessionid></response></mxml>"), S_OK);
  EXPECT_TRUE(settings_.Lock()->registrationStatus);
  EXPECT_EQ(settings_.Lock()->activeStatus, 1);
  EXPECT_NE(FileText(kLocalFile).find("<register_status value=\"1\"/>"), std::string::npos);
  EXPECT_NE(FileText(kLocalFile).find("<active_status value=\"1\"/>"), std::string::npos);
  EXPECT_EQ(reporter_.results, (std::vector<Result>{S_OK}));
  // The same event refused afterwards: the logic returns E_WRONG_PASSWORD, but the screen is given
  // E_USER_EXISTS in its place.
  EXPECT_EQ(Handle(E_WRONG_PASSWORD, "<mxml><response/></mxml>"), E_WRONG_PASSWORD);
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{0, E_USER_EXISTS}));
}

TEST_F(LogicLoginTest, RejectedUserClearsTheActiveStatusInLocalXml) {
  for (const Result code : {E_UNKNOWN_USER, E_WRONG_PASSWORD, E_USER_STATE}) {
    // The previous round left the status at 0, so without this reset only the first code would be
    // tested.
    settings_.Lock()->activeStatus = 1;
    EXPECT_EQ(Handle(code, "<mxml><response/></mxml>"), code);
    EXPECT_EQ(settings_.Lock()->activeStatus, 0) << code;
    EXPECT_NE(FileText(kLocalFile).find("<active_status value=\"0\"/>"), std::string::npos)
        << FileText(kLocalFile);
  }
  EXPECT_TRUE(reporter_.results.empty());
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{404, 405, 406}));
  EXPECT_EQ(LogEntries(),
            (std::vector<std::string>{"Login失败404", "Login失败405", "Login失败406"}));
}

// Code 500 says nothing about the user, so the active status and the session id "OLD" stay and the
// local file is not written.
TEST_F(LogicLoginTest, OtherFailuresLeaveTheActiveStatus) {
  EXPECT_EQ(Handle(E_ACCOUNT_STATE, "<mxml><response errorcode=\"500\"/></mxml>"), E_ACCOUNT_STATE);
  EXPECT_EQ(settings_.Lock()->activeStatus, 1);
  EXPECT_FALSE(FileExists(kLocalFile));
  EXPECT_EQ(SessionId(), "OLD");
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{500}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"Login失败500"}));
}

// The socket code reaches the screen unchanged, and the engine gets no result from the logic.
TEST_F(LogicLoginTest, TransportFailureIsReportedToTheScreen) {
  LogicLogin logic(event_, Context());
  logic.OnTransportError(E_SOCKET_CONN);
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{E_SOCKET_CONN}));
  EXPECT_TRUE(reporter_.results.empty());
}

}  // namespace
}  // namespace orv
