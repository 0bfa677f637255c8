// Requests whose document breaks the frame: each is answered with
// errorcode 400 in a readable container and gives exactly one fault line.
#include <gtest/gtest.h>

#include <functional>

#include "ServiceFixture.h"
#include "service/base/ServiceCodes.h"

namespace orv::service::test {
namespace {

// Posts documents to the running service and checks the answer together with the fault lines it
// logs. Broken frames must still get a parseable answer, a blank inside a tag must not hide a
// value, and a plain Noop shows the layout of a good answer. The tests register a user through the
// service, and the session id from that goes with the later posts.
class EnvelopeTest : public ServiceFixture {};

// The fault is a fragment to look for in the logged line, so the text around it may change.
struct BrokenDocument {
  const char* xml;
  const char* fault;
};

TEST_F(EnvelopeTest, BrokenFrameIsAnsweredWith400AndNamed) {
  const std::string id = Register("alice_01");
  const BrokenDocument cases[] = {
      {R"(<mxml><request operation="Noop"/></mxml>)", "version '' instead of 2.0"},
      {R"(<mxml version="1.0"><request operation="Noop"/></mxml>)", "version '1.0'"},
      {R"(<mxml version="2.0"/>)", "no request element"},
      {R"(<mxml version="2.0"><request/></mxml>)", "request without operation"},
      {R"(<mxml version="2.0"><request operation="Fly"/></mxml>)", "unknown operation 'Fly'"},
      {R"(<mxml version="2.0"><request operation="Update"/></mxml>)",
       "unknown operation 'Update' of type ''"},
      {R"(<mxml version="2.0"><request operation="Update"><type/></request></mxml>)",
       "type element without value"},
      {R"(<mxml version="2.0"><request operation="Login"><username>a</username></request></mxml>)",
       "Login: request without username or password"},
      {R"(<mxml version="2.0"><request operation="Profile"><platform>x</platform></request></mxml>)",
       "Profile: request without osversion"},
      {R"(<other/><mxml version="2.0"><request operation="Noop"/></mxml>)",
       "the root element is not mxml"},
  };
  std::size_t faults = Faults().size();
  for (const BrokenDocument& c : cases) {
    Request request;
    request.document.Parse(c.xml);
    Exchange exchange;
    Post(HttpPort(), request, id, exchange);
    EXPECT_TRUE(exchange.parsed) << c.xml;
    EXPECT_EQ(exchange.response.result, kErrorBadRequest) << c.xml;
    const auto lines = Faults();
    ASSERT_EQ(lines.size(), faults + 1) << c.xml;
    EXPECT_NE(lines.back().find(c.fault), std::string::npos) << lines.back();
    faults = lines.size();
  }
}

TEST_F(EnvelopeTest, RegisterElementNamedWithTrailingBlankIsRead) {
  Request request;
  BuildSessionRequest(request, "Register",
                      {{"username", "carol_02"}, {"password", "secret"}, {"partnerid ", "77"}});
  const std::string body = Serialise(request);
  ASSERT_NE(body.find("<partnerid >77</partnerid >"), std::string::npos);
  TestSocket socket(HttpPort());
  socket.Send(ClientPost(HttpPort(), body, ""));
  EXPECT_NE(ParseHttpAnswer(socket.ReadAll()).body.find("<sessionid>"), std::string::npos);
  UserRecord user;
  ASSERT_EQ(service_->store().users().Find("carol_02", user), S_OK);
  EXPECT_EQ(user.partner, "77");
}

TEST_F(EnvelopeTest, AnswerIsTheFramedResponseDocument) {
  const std::string id = Register("alice_01");
  Exchange exchange;
  Call("Noop", {}, id, exchange);
  EXPECT_EQ(exchange.http.status, 200);
  EXPECT_NE(exchange.http.head.find("Content-Length: " + std::to_string(exchange.http.body.size())),
            std::string::npos);
  ASSERT_GE(exchange.http.body.size(), 2u);
  EXPECT_EQ(exchange.http.body.substr(0, 2), "SM");
  const auto* mxml = exchange.response.document.RootElement();
  ASSERT_NE(mxml, nullptr);
  EXPECT_STREQ(mxml->Name(), "mxml");
  EXPECT_STREQ(mxml->Attribute("version"), "2.0");
  EXPECT_STREQ(mxml->FirstChildElement("response")->Attribute("errorcode"), "0");
}

}  // namespace
}  // namespace orv::service::test
