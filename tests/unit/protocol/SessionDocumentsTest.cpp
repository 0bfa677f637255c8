// The request documents of the session operations, printed compactly, are
// compared with the exact texts the service receives.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "events/Events.h"
#include "protocol/LogicFactory.h"
#include "tests/unit/protocol/LogicTestSupport.h"

namespace orv {
namespace {

// Takes an event through the same path for each operation: the factory picks the logic, the logic
// fills a Request, and the document is printed without layout so that it can be compared as one
// string.
class SessionDocumentsTest : public test::LogicTest {
 protected:
  std::string Build(IEvent& event, std::int32_t expectedOperation) {
    LogicFactory factory(reporter_, settings_, nullptr, dir_.path());
    std::unique_ptr<ILogic> logic = factory.CreateLogic(event);
    EXPECT_NE(logic, nullptr);
    // EXPECT_NE does not stop the function, so a null logic has to leave here before it is used
    // below.
    if (!logic) return {};
    Request request;
    EXPECT_EQ(logic->BuildRequest(request), S_OK);
    EXPECT_EQ(request.operation, expectedOperation);
    // Session requests consist of the document alone, with no binary parts attached.
    EXPECT_TRUE(request.parts.empty());
    return test::Compact(request.document);
  }
};

TEST_F(SessionDocumentsTest, Login) {
  UserRecord user;
  user.userName = "13800000000";
  // Contains the characters that XML reserves in element text; they must come out as &amp;, &lt;
  // and &gt;.
  user.password = "p&w<1>";
  EventLogin event(user);
  EXPECT_EQ(Build(event, kOpLogin),
            "<mxml version=\"2.0\"><request operation=\"Login\"><username>13800000000</username>"
            "<password>p&amp;w&lt;1&gt;</password></request></mxml>");
}

TEST_F(SessionDocumentsTest, RegisterNamesThePartnerElementWithATrailingBlank) {
  // The partner number comes from the settings, not from the event, so it must be set before the
  // request is built.
  settings_.Lock()->partnerId = "77";
  EventRegister event("新用户", "secret");
  // The blank is part of the element's name and therefore shows in the closing tag too. The
  // partnerid of the Profile request has no such blank, so the two names are not interchangeable.
  EXPECT_EQ(Build(event, kOpRegister),
            "<mxml version=\"2.0\"><request operation=\"Register\"><username>新用户</username>"
            "<password>secret</password><partnerid >77</partnerid ></request></mxml>");
}

TEST_F(SessionDocumentsTest, NoopIsTheBareEnvelope) {
  EventNoop event;
  EXPECT_EQ(Build(event, kOpNoop), "<mxml version=\"2.0\"><request operation=\"Noop\"/></mxml>");
}

TEST_F(SessionDocumentsTest, ProfileListsTheSevenValuesInOrder) {
  // The record is filled by position; the distinct values make a swapped pair of fields show up in
  // the text.
  EventProfile event(ProfileRecord{"POCKETPC", "6.0", "4.1.2", "dopod", "UTF-8", "320*240", "0"});
  EXPECT_EQ(Build(event, kOpProfile),
            "<mxml version=\"2.0\"><request operation=\"Profile\"><platform>POCKETPC</platform>"
            "<osversion>6.0</osversion><client>4.1.2</client><device>dopod</device>"
            "<charset>UTF-8</charset><screen>320*240</screen><partnerid>0</partnerid>"
            "</request></mxml>");
}

TEST_F(SessionDocumentsTest, VerifyUser) {
  EventVerifyUser event("20260101120000123");
  EXPECT_EQ(Build(event, kOpVerifyUser),
            "<mxml version=\"2.0\"><request operation=\"VerifyUser\">"
            "<ticket>20260101120000123</ticket></request></mxml>");
}

TEST_F(SessionDocumentsTest, UpdatePassWordUsesTheTypeFrame) {
  // Here the password travels in an attribute, unlike in Login and Register, so the quote inside
  // it has to be printed as &quot;.
  EventUpdatePassWord event("n3w\"pw");
  EXPECT_EQ(Build(event, kOpUpdate),
            "<mxml version=\"2.0\"><request operation=\"Update\"><type value=\"Password\">"
            "<password value=\"n3w&quot;pw\"/></type></request></mxml>");
}

}  // namespace
}  // namespace orv
