// Sending a mail: the account choice, the request, and what becomes of the
// mail after the answer; the reader is the real one on the in-memory store.
#include <gtest/gtest.h>

#include <string>

#include "events/Events.h"
#include "mailstore/OutgoingMailReader.h"
#include "protocol/LogicFactory.h"
#include "protocol/MailLogics.h"
#include "store/StoreRoles.h"
#include "tests/support/ClockScope.h"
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

// What the queue of mail to send hears from the operations.
class QueueRecord final : public ISendQueue {
 public:
  void LoggedIn() override { ++logins; }
  void SendEnded(const std::string& entryId) override { ended.push_back(entryId); }
  int logins = 0;
  std::vector<std::string> ended;
};

class LogicSendEmailTest : public test::LogicTest {
 protected:
  // The starting point is the simplest one that can send: logged in, with one usable default
  // account. Tests of refusals and choices replace these values.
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
    LogicFactory factory(reporter_, settings_, &connecter_, dir_.path(), nullptr, &reader_,
                         &queue_);
    return factory.CreateLogic(event);
  }
  bool In(PropTag role, const std::string& entryId) {
    EntryId id;
    EXPECT_TRUE(EntryIdFromText(entryId, id)) << entryId;
    const std::vector<EntryId> ids = test::MessageIds(*account_.Folder(role));
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
  // The `head` of the built request's mail.
  static const tinyxml2::XMLElement* Head(const Request& request) {
    return request.document.RootElement()
        ->FirstChildElement("request")
        ->FirstChildElement("type")
        ->FirstChildElement("email")
        ->FirstChildElement("head");
  }
  std::string SendingAddress(const Request& request) {
    const tinyxml2::XMLElement* head = Head(request);
    return head != nullptr ? head->Attribute("account") : "";
  }
  std::vector<test::RecordedMessage> MailSentMessages() {
    // A question answered is handled after every message posted before it.
    MessageRegistry::Instance().SendMessage(main_.handle(), WM_QUERYENDSESSION, 0, 0);
    return main_.messages(UM_MAIL_SENT);
  }

  std::optional<FileTime> NextTry(const std::string& entryId) {
    EntryId id;
    if (!EntryIdFromText(entryId, id)) return std::nullopt;
    std::unique_ptr<IMessage> message;
    if (account_.store().OpenMessage(id, message) != S_OK) return std::nullopt;
    std::vector<PropValue> values;
    // A missing value is an error value, which Holds tells apart.
    static_cast<void>(message->GetProps({PROP_SEND_NEXT_TRY}, values));
    if (values.size() != 1 || !values[0].Holds(PROP_SEND_NEXT_TRY)) return std::nullopt;
    return values[0].AsTime();
  }
  // The Message-ID attribute of the built request's head; empty without.
  std::string MessageIdSent(const Request& request) {
    const tinyxml2::XMLElement* head = Head(request);
    const char* value = head != nullptr ? head->Attribute("messageid") : nullptr;
    return value != nullptr ? value : "";
  }

  test::ClockScope clock_;
  test::MemoryAccount account_;
  OutgoingMailReader reader_{account_.service()};
  QueueRecord queue_;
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
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // request begins with this text.
  EXPECT_EQ(printed.rfind("<mxml version=\"2.0\"><request operation=\"Create\"><type "
                          "value=\"Email\"><email><head account=\"user1@163.com\"",
                          0),
            0u)
      << printed;
  ASSERT_EQ(request.parts.size(), 1u);
  // The single part is the mail's text: body has 4 bytes.
  EXPECT_EQ(request.parts[0].length, 4u);
  EXPECT_EQ(logic->HandleResponse(*MakeResponse(0, "<mxml><response errorcode=\"0\"/></mxml>")),
            S_OK);
  EXPECT_TRUE(In(PR_IPM_SENTMAIL_ENTRYID, event.entryId));
  EXPECT_EQ(settings_.Lock()->statistics.mailOut, 1u);
  EXPECT_EQ(LogEntries().back(), "发邮件成功");
  const auto told = MailSentMessages();
  ASSERT_EQ(told.size(), 1u);
  // wParam carries the result code, 0 for a mail that was sent; the error test below expects 500
  // in the same place.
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

TEST_F(LogicSendEmailTest, AnErrorAnswerReturnsTheMailToDrafts) {
  EventSendEmail event(Outgoing());
  std::unique_ptr<ILogic> logic = Make(event);
  Request request;
  ASSERT_EQ(logic->BuildRequest(request), S_OK);
  EXPECT_EQ(logic->HandleResponse(*MakeResponse(500, "<mxml><response errorcode=\"500\"/></mxml>")),
            S_OK);
  EXPECT_TRUE(In(PR_CE_IPM_DRAFTS_ENTRYID, event.entryId));
  EXPECT_EQ(LogEntries().back(), "发送邮件失败");
  const auto told = MailSentMessages();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].wParam, 500);
  EXPECT_EQ(settings_.Lock()->statistics.mailOut, 0u);
  EXPECT_TRUE(test::MessageIds(*account_.Folder(PR_IPM_OUTBOX_ENTRYID)).empty());
  EXPECT_EQ(queue_.ended, std::vector<std::string>{event.entryId});
}

TEST_F(LogicSendEmailTest, ATransportFailureKeepsTheMailInTheOutboxUntilItsBackOffEnds) {
  EventSendEmail event(Outgoing());
  std::unique_ptr<ILogic> logic = Make(event);
  Request request;
  ASSERT_EQ(logic->BuildRequest(request), S_OK);
  const std::string messageId = MessageIdSent(request);
  logic->OnTransportError(E_SOCKET_RECV);
  EXPECT_TRUE(In(PR_IPM_OUTBOX_ENTRYID, event.entryId));
  EXPECT_EQ(MailSentMessages().size(), 0u);
  EXPECT_EQ(queue_.ended, std::vector<std::string>{event.entryId});
  const FileTime failedAt = clock_->UtcNow();
  ASSERT_EQ(NextTry(event.entryId), FileTimeFromUnixMs(UnixMsFromFileTime(failedAt) + 60'000));

  // Not before its minute: an event posted meanwhile sends nothing.
  clock_->Advance(59'000);
  Request early;
  EXPECT_EQ(Make(event)->BuildRequest(early), MAPI_E_NOT_FOUND);
  clock_->Advance(1'000);
  std::unique_ptr<ILogic> second = Make(event);
  Request again;
  ASSERT_EQ(second->BuildRequest(again), S_OK);
  // An unreadable answer may hide a mail the service took: tried again,
  // now after two minutes.
  EXPECT_EQ(second->HandleResponse(*MakeResponse(E_WRONG_RESPONSE, "<mxml/>")), S_OK);
  EXPECT_TRUE(In(PR_IPM_OUTBOX_ENTRYID, event.entryId));
  EXPECT_EQ(NextTry(event.entryId),
            FileTimeFromUnixMs(UnixMsFromFileTime(clock_->UtcNow()) + 120'000));
  EXPECT_EQ(settings_.Lock()->statistics.mailOut, 0u);
}

TEST_F(LogicSendEmailTest, EveryAttemptCarriesTheSameMessageIdWhenTheServiceTakesIt) {
  settings_.Lock()->serviceExtensions.messageIds = true;
  EventSendEmail event(Outgoing());
  std::unique_ptr<ILogic> logic = Make(event);
  Request request;
  ASSERT_EQ(logic->BuildRequest(request), S_OK);
  const std::string messageId = MessageIdSent(request);
  EXPECT_EQ(messageId.front(), '<');
  EXPECT_NE(messageId.find('@'), std::string::npos);
  EXPECT_EQ(messageId.back(), '>');
  logic->OnTransportError(E_SOCKET_CONN);
  clock_->Advance(60'000);
  Request again;
  ASSERT_EQ(Make(event)->BuildRequest(again), S_OK);
  EXPECT_EQ(MessageIdSent(again), messageId);
  // Another mail gets another.
  EventSendEmail other(Outgoing());
  Request third;
  ASSERT_EQ(Make(other)->BuildRequest(third), S_OK);
  EXPECT_NE(MessageIdSent(third), messageId);
}

TEST_F(LogicSendEmailTest, AServiceThatDoesNotTakeMessageIdsGetsNone) {
  EventSendEmail event(Outgoing());
  Request request;
  ASSERT_EQ(Make(event)->BuildRequest(request), S_OK);
  EXPECT_EQ(test::Compact(request.document).find("messageid"), std::string::npos);
}

TEST_F(LogicSendEmailTest, TwoDaysAfterItsFirstFailureTheMailIsGivenUpWithANotice) {
  EventSendEmail event(Outgoing());
  Request request;
  std::unique_ptr<ILogic> logic = Make(event);
  ASSERT_EQ(logic->BuildRequest(request), S_OK);
  logic->OnTransportError(E_SOCKET_CONN);
  int attempts = 1;
  while (In(PR_IPM_OUTBOX_ENTRYID, event.entryId)) {
    ASSERT_TRUE(NextTry(event.entryId).has_value());
    clock_->SetUtc(*NextTry(event.entryId));
    std::unique_ptr<ILogic> next = Make(event);
    Request retry;
    ASSERT_EQ(next->BuildRequest(retry), S_OK);
    next->OnTransportError(E_SOCKET_CONN);
    ++attempts;
  }
  // 1 + 2 + 5 + 10 + 30 minutes, then hourly up to 48 hours.
  EXPECT_EQ(attempts, 54);
  EXPECT_TRUE(In(PR_CE_IPM_DRAFTS_ENTRYID, event.entryId));
  const std::vector<EntryId> inbox = test::MessageIds(*account_.Folder(PR_CE_IPM_INBOX_ENTRYID));
  ASSERT_EQ(inbox.size(), 1u);
  std::unique_ptr<IMessage> notice;
  ASSERT_EQ(account_.store().OpenMessage(inbox[0], notice), S_OK);
  EXPECT_EQ(test::Prop(*notice, PR_SUBJECT).AsText(), "Undelivered mail: s");
  const std::string body = test::ReadStream(*notice, PR_BODY);
  EXPECT_NE(body.find("bob@example.org"), std::string::npos) << body;
  EXPECT_NE(body.find("two days"), std::string::npos) << body;
}

TEST_F(LogicSendEmailTest, LoggedOutTheMailWaitsInTheOutbox) {
  settings_.Lock()->loggedIn = false;
  EventSendEmail event(Outgoing());
  Request request;
  EXPECT_NE(Make(event)->BuildRequest(request), S_OK);
  EXPECT_TRUE(request.parts.empty());
  EXPECT_TRUE(In(PR_IPM_OUTBOX_ENTRYID, event.entryId));
  EXPECT_EQ(queue_.ended, std::vector<std::string>{event.entryId});
}

TEST_F(LogicSendEmailTest, ARefusedMailGoesBackToDraftsAndNothingIsSent) {
  struct Case {
    const char* what;
    std::vector<MailAccount> accounts;
    bool selectAccount;
    bool asksTheUser;
  };
  const std::vector<Case> cases = {
      {"no default account", {Account("1", 0, false)}, true, true},
      {"no account", {}, true, true},
      {"default account not usable", {Account("1", 2, true)}, true, false},
      {"two accounts, neither usable",
       {Account("1", 2, true), Account("2", 1, false)},
       true,
       false},
      {"two accounts, default not usable, no choice",
       {Account("1", 2, true), Account("2", 0, false)},
       false,
       false},
  };
  for (const Case& c : cases) {
    {
      auto s = settings_.Lock();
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
    // Each pass needs a new mail, since building a request takes the mail out of the Outbox for
    // good.
    EventSendEmail event(Outgoing());
    Request request;
    // Asked or not, the record stays empty: no main window chose.
    ASSERT_EQ(Make(event)->BuildRequest(request), S_OK);
    EXPECT_EQ(SendingAddress(request), "user2@163.com") << select;
  }
  // One question for two mails: with the choice off none is asked, with it on one is asked and,
  // left unanswered, falls back to the default account.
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
