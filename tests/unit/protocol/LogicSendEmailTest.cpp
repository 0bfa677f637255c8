// Sending a mail: the account choice, the request, and what becomes of the
// mail after the answer; the reader is the real one on the in-memory store.
#include <gtest/gtest.h>

#include <string>

#include "events/Events.h"
#include "mailstore/OutgoingMailReader.h"
#include "protocol/LogicFactory.h"
#include "protocol/MailLogics.h"
#include "store/StoreRoles.h"
#include "tests/support/Eventually.h"
#include "tests/unit/mailstore/MailTestSupport.h"
#include "tests/unit/protocol/LogicTestSupport.h"

namespace orv {
namespace {

MailAccount Account(const std::string& identity, std::int32_t status, bool isDefault) {
  MailAccount account;
  account.identity = identity;
  account.status = status;
  account.isDefault = isDefault;
  account.displayName = "Name " + identity;
  account.address = "user" + identity + "@163.com";
  return account;
}

class LogicSendEmailTest : public test::LogicTest {
 protected:
  LogicSendEmailTest() {
    auto s = settings_.Lock();
    s->loggedIn = true;
    s->accounts = {Account("1", 0, true)};
  }

  std::string Outgoing() {
    const EntryId id = test::WrittenMail(*account_.Folder(PR_IPM_OUTBOX_ENTRYID),
                                         {{MAPI_TO, "Bob", "bob@example.org"}}, "s", "body");
    return EntryIdToText(id);
  }
  std::unique_ptr<ILogic> Make(IEvent& event) {
    LogicFactory factory(reporter_, settings_, &connecter_, dir_.path(), nullptr, &reader_);
    return factory.CreateLogic(event);
  }
  bool In(PropTag role, const std::string& entryId) {
    EntryId id;
    EXPECT_TRUE(EntryIdFromText(entryId, id)) << entryId;
    const std::vector<EntryId> ids = test::MessageIds(*account_.Folder(role));
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
  // The `head` of the built request's mail.
  std::string SendingAddress(const Request& request) {
    const tinyxml2::XMLElement* head = request.document.RootElement()
                                           ->FirstChildElement("request")
                                           ->FirstChildElement("type")
                                           ->FirstChildElement("email")
                                           ->FirstChildElement("head");
    return head != nullptr ? head->Attribute("account") : "";
  }
  std::vector<test::RecordedMessage> MailSentMessages() {
    // A question answered is handled after every message posted before it.
    MessageRegistry::Instance().SendMessage(main_.handle(), WM_QUERYENDSESSION, 0, 0);
    return main_.messages(UM_MAIL_SENT);
  }

  test::MemoryAccount account_;
  OutgoingMailReader reader_{account_.service()};
  test::MainWindowConnecter connecter_;
  // The main window's choice: the account it copies into the record.
  std::optional<MailAccount> choice_;
  test::RecordingTarget main_{kMainWindowClass,
                              [this](std::uint32_t message, MessageParam, MessageParam lParam) {
                                if (message == UM_CHOOSE_SEND_ACCOUNT && choice_) {
                                  *reinterpret_cast<MailAccount*>(lParam) = *choice_;
                                }
                                return MessageParam{0};
                              }};
};

TEST_F(LogicSendEmailTest, ASentMailGoesToSentIsCountedAndTold) {
  EventSendEmail event(Outgoing());
  std::unique_ptr<ILogic> logic = Make(event);
  ASSERT_NE(dynamic_cast<LogicSendEmail*>(logic.get()), nullptr);
  Request request;
  ASSERT_EQ(logic->BuildRequest(request), S_OK);
  EXPECT_EQ(request.operation, kOpCreate);
  const std::string printed = test::Compact(request.document);
  EXPECT_EQ(printed.rfind("<mxml version=\"2.0\"><request operation=\"Create\"><type "
                          "value=\"Email\"><email><head account=\"user1@163.com\"",
                          0),
            0u)
      << printed;
  ASSERT_EQ(request.parts.size(), 1u);
  EXPECT_EQ(request.parts[0].length, 4u);
  EXPECT_EQ(logic->HandleResponse(*MakeResponse(0, "<mxml><response errorcode=\"0\"/></mxml>")),
            S_OK);
  EXPECT_TRUE(In(PR_IPM_SENTMAIL_ENTRYID, event.entryId));
  EXPECT_EQ(settings_.Lock()->statistics.mailOut, 1u);
  EXPECT_EQ(LogEntries().back(), "发邮件成功");
  const auto told = MailSentMessages();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].wParam, 0);
}

TEST_F(LogicSendEmailTest, WithoutSaveSentTheSentMailIsDeleted) {
  settings_.Lock()->sync.saveSent = false;
  EventSendEmail event(Outgoing());
  std::unique_ptr<ILogic> logic = Make(event);
  Request request;
  ASSERT_EQ(logic->BuildRequest(request), S_OK);
  EXPECT_EQ(logic->HandleResponse(*MakeResponse(0, "<mxml><response errorcode=\"0\"/></mxml>")),
            S_OK);
  for (const StoreRole& role : kStoreRoles) {
    EXPECT_FALSE(In(role.property, event.entryId)) << role.displayName;
  }
}

TEST_F(LogicSendEmailTest, AnErrorAnswerOrATransportFailureReturnsTheMailToDrafts) {
  {
    EventSendEmail event(Outgoing());
    std::unique_ptr<ILogic> logic = Make(event);
    Request request;
    ASSERT_EQ(logic->BuildRequest(request), S_OK);
    EXPECT_EQ(
        logic->HandleResponse(*MakeResponse(500, "<mxml><response errorcode=\"500\"/></mxml>")),
        S_OK);
    EXPECT_TRUE(In(PR_CE_IPM_DRAFTS_ENTRYID, event.entryId));
    EXPECT_EQ(LogEntries().back(), "发送邮件失败");
    const auto told = MailSentMessages();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].wParam, 500);
  }
  {
    EventSendEmail event(Outgoing());
    std::unique_ptr<ILogic> logic = Make(event);
    Request request;
    ASSERT_EQ(logic->BuildRequest(request), S_OK);
    logic->OnTransportError(E_SOCKET_RECV);
    EXPECT_TRUE(In(PR_CE_IPM_DRAFTS_ENTRYID, event.entryId));
    EXPECT_EQ(MailSentMessages().size(), 1u);  // only the first mail's
  }
  EXPECT_EQ(settings_.Lock()->statistics.mailOut, 0u);
  EXPECT_TRUE(test::MessageIds(*account_.Folder(PR_IPM_OUTBOX_ENTRYID)).empty());
}

TEST_F(LogicSendEmailTest, ARefusedMailGoesBackToDraftsAndNothingIsSent) {
  struct Case {
    const char* what;
    bool loggedIn;
    std::vector<MailAccount> accounts;
    bool selectAccount;
    bool asksTheUser;
  };
  const std::vector<Case> cases = {
      {"logged out", false, {Account("1", 0, true)}, true, false},
      {"no default account", true, {Account("1", 0, false)}, true, true},
      {"no account", true, {}, true, true},
      {"default account not usable", true, {Account("1", 2, true)}, true, false},
      {"two accounts, neither usable",
       true,
       {Account("1", 2, true), Account("2", 1, false)},
       true,
       false},
      {"two accounts, default not usable, no choice",
       true,
       {Account("1", 2, true), Account("2", 0, false)},
       false,
       false},
  };
  for (const Case& c : cases) {
    {
      auto s = settings_.Lock();
      s->loggedIn = c.loggedIn;
      s->accounts = c.accounts;
      s->sync.chooseAccountWhenSending = c.selectAccount;
    }
    const std::size_t questions = main_.messages(UM_CHOOSE_SEND_ACCOUNT).size();
    EventSendEmail event(Outgoing());
    std::unique_ptr<ILogic> logic = Make(event);
    Request request;
    EXPECT_NE(logic->BuildRequest(request), S_OK) << c.what;
    EXPECT_TRUE(request.parts.empty()) << c.what;
    EXPECT_TRUE(In(PR_CE_IPM_DRAFTS_ENTRYID, event.entryId)) << c.what;
    EXPECT_EQ(main_.messages(UM_CHOOSE_SEND_ACCOUNT).size(), questions + (c.asksTheUser ? 1 : 0))
        << c.what;
  }
}

TEST_F(LogicSendEmailTest, WithSelectAccountTheUsersChoiceSends) {
  settings_.Lock()->accounts = {Account("1", 0, true), Account("2", 0, false)};
  choice_ = Account("2", 0, false);
  EventSendEmail event(Outgoing());
  std::unique_ptr<ILogic> logic = Make(event);
  Request request;
  ASSERT_EQ(logic->BuildRequest(request), S_OK);
  EXPECT_EQ(SendingAddress(request), "user2@163.com");
  EXPECT_EQ(logic->HandleResponse(*MakeResponse(0, "<mxml><response errorcode=\"0\"/></mxml>")),
            S_OK);
  EventSendEmail unusable(Outgoing());
  choice_ = Account("2", 2, false);
  Request refused;
  EXPECT_NE(Make(unusable)->BuildRequest(refused), S_OK);
  EXPECT_TRUE(In(PR_CE_IPM_DRAFTS_ENTRYID, unusable.entryId));
}

TEST_F(LogicSendEmailTest, WithoutAQuestionTheDefaultAccountSends) {
  settings_.Lock()->accounts = {Account("1", 0, false), Account("2", 0, true)};
  for (const bool select : {false, true}) {
    settings_.Lock()->sync.chooseAccountWhenSending = select;
    EventSendEmail event(Outgoing());
    Request request;
    // Asked or not, the record stays empty: no main window chose.
    ASSERT_EQ(Make(event)->BuildRequest(request), S_OK);
    EXPECT_EQ(SendingAddress(request), "user2@163.com") << select;
  }
  EXPECT_EQ(main_.messages(UM_CHOOSE_SEND_ACCOUNT).size(), 1u);
}

TEST_F(LogicSendEmailTest, AMailNoLongerInTheOutboxIsNotSentAgain) {
  EventSendEmail event(Outgoing());
  std::unique_ptr<ILogic> first = Make(event);
  Request request;
  ASSERT_EQ(first->BuildRequest(request), S_OK);
  Request again;
  EXPECT_EQ(Make(event)->BuildRequest(again), MAPI_E_NOT_FOUND);  // already handed over
  EXPECT_EQ(first->HandleResponse(*MakeResponse(0, "<mxml><response errorcode=\"0\"/></mxml>")),
            S_OK);
  EXPECT_EQ(Make(event)->BuildRequest(again), MAPI_E_NOT_FOUND);  // in Sent now
  EXPECT_TRUE(In(PR_IPM_SENTMAIL_ENTRYID, event.entryId));
}

}  // namespace
}  // namespace orv
