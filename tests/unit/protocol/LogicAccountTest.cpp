// The mailbox account operations' handling of answers and failures.
#include <gtest/gtest.h>

#include <string>

#include "config/SettingsFiles.h"
#include "protocol/AccountListRefresh.h"
#include "protocol/AccountLogics.h"
#include "tests/unit/protocol/LogicTestSupport.h"

namespace orv {
namespace {

MailAccount Account(const std::string& identity, bool isDefault = false) {
  MailAccount account;
  account.identity = identity;
  account.name = "name" + identity;
  account.address = identity + "@example.org";
  account.password = "pw" + identity;
  account.isDefault = isDefault;
  return account;
}

// Runs the account logics on ready-made answers, without a connection. Tests fill the account list
// with Hold, pass an answer through Handle, then compare the list in memory, the saved file, the
// results the screen got and the log entries.
class LogicAccountTest : public test::LogicTest {
 protected:
  // The account-created mark is reached through free functions and so outlives the fixture.
  // Clearing it before and after each test keeps a creation in one test from triggering a list
  // refresh in another.
  LogicAccountTest() { ClearAccountCreated(); }
  ~LogicAccountTest() override { ClearAccountCreated(); }

  // Builds a new Logic for each call, so one event can serve several answers in a test. The
  // default answer is an empty response, which suits operations whose outcome depends on the code
  // alone.
  template <class Logic, class Event>
  Result Handle(Event& event, Result code, const std::string& xml = "<mxml><response/></mxml>") {
    Logic logic(event, Context());
    return logic.HandleResponse(*MakeResponse(code, xml.c_str()));
  }

  void Hold(std::vector<MailAccount> accounts) { settings_.Lock()->accounts = std::move(accounts); }

  // Flattens the list into one string per account, with a star on the default: {"1*", "3"} means
  // accounts 1 and 3 with 1 as default. One comparison thus covers order, membership and the
  // default mark.
  std::vector<std::string> Identities() {
    std::vector<std::string> identities;
    for (const MailAccount& account : settings_.Lock()->accounts) {
      identities.push_back(account.identity + (account.isDefault ? "*" : ""));
    }
    return identities;
  }

  // The accounts as config.xml holds them, read back into a fresh record.
  std::vector<MailAccount> SavedAccounts() {
    SettingsData saved;
    // A fatal assertion needs a void function, so a failed load is recorded here and the test goes
    // on with whatever was read.
    EXPECT_TRUE(LoadConfig(dir_.path(), saved));
    return saved.accounts;
  }
};

// The second account omits nearly every attribute to pin the fallbacks: texts become empty,
// numbers 0 and flags false, while mailboxtype alone falls back to 1. The account held before the
// fetch must be gone, not merged.
TEST_F(LogicAccountTest, FetchReplacesTheListAndAnAbsentMailboxTypeIsPublic) {
  Hold({Account("old")});
  EventFetchAccount event(screen_.handle());
  EXPECT_EQ(Handle<LogicFetchAccount>(
                event, S_OK,
                "<mxml><response>"
                "<account identity=\"1\" name=\"a\" displayname=\"A\" address=\"a@x.cn\" "
                "login=\"a\" password=\"pa\" default=\"1\" mailboxtype=\"2\" mailboxid=\"0\" "
                "receive=\"pop.x.cn\" rport=\"995\" rssl=\"1\" send=\"smtp.x.cn\" sport=\"465\" "
                "sssl=\"1\" type=\"1\" status=\"3\"/>"
                "<account identity=\"2\" address=\"b@163.com\" mailboxid=\"4\"/>"
                "</response></mxml>"),
            S_OK);
  // Copies the list, so the lock ends with this statement and the checks below work on their own
  // data.
  const std::vector<MailAccount> accounts = settings_.Lock()->accounts;
  ASSERT_EQ(accounts.size(), 2u);
  const MailAccount& first = accounts[0];
  EXPECT_EQ(first.identity, "1");
  EXPECT_EQ(first.password, "pa");
  EXPECT_TRUE(first.isDefault);
  EXPECT_EQ(first.mailboxType, 2);
  EXPECT_EQ(first.receivePort, 995);
  EXPECT_TRUE(first.sendSsl);
  EXPECT_EQ(first.status, 3);
  const MailAccount& second = accounts[1];
  EXPECT_EQ(second.mailboxType, 1);
  EXPECT_EQ(second.mailboxId, 4);
  EXPECT_EQ(second.name, "");
  EXPECT_EQ(second.type, 0);
  EXPECT_EQ(second.receivePort, 0);
  EXPECT_FALSE(second.isDefault);
  EXPECT_EQ(SavedAccounts().size(), 2u);
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{0}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"获取Account成功"}));
}

// A failed fetch neither empties the list nor writes the config file. Its log entry has no code at
// the end, unlike the 500 that failed creations, updates and deletions append.
TEST_F(LogicAccountTest, FetchFailureKeepsTheListAndLogsNoCode) {
  Hold({Account("keep")});
  EventFetchAccount event(screen_.handle());
  EXPECT_EQ(Handle<LogicFetchAccount>(event, E_ACCOUNT_STATE), E_ACCOUNT_STATE);
  EXPECT_EQ(Identities(), (std::vector<std::string>{"keep"}));
  EXPECT_FALSE(FileExists(kConfigFile));
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{500}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"获取Account失败"}));
}

// Follows the mark through its life: a successful creation sets it, a fetch with no list window
// leaves it set, and the first fetch with a window open clears it. The further fetch must not send
// a second refresh.
TEST_F(LogicAccountTest, AFetchAfterACreationRefreshesTheOpenAccountList) {
  EventCreateAccount create(Account(""), screen_.handle());
  ASSERT_EQ(Handle<LogicCreateAccount>(create, S_OK), S_OK);
  EXPECT_TRUE(AccountCreatedMarked());

  EventFetchAccount closedList;
  ASSERT_EQ(Handle<LogicFetchAccount>(closedList, S_OK), S_OK);
  EXPECT_TRUE(AccountCreatedMarked()) << "kept until a list is open to be told";

  // From here on a window of the account list's class exists, which is what the next fetch needs
  // in order to deliver the refresh and clear the mark.
  test::RecordingTarget list(kAccountListWindowClass);
  EventFetchAccount openList;
  ASSERT_EQ(Handle<LogicFetchAccount>(openList, S_OK), S_OK);
  EXPECT_FALSE(AccountCreatedMarked());
  EventFetchAccount again;
  ASSERT_EQ(Handle<LogicFetchAccount>(again, S_OK), S_OK);
  MessageRegistry::Instance().SendMessage(list.handle(), kFlushMessage, 0, 0);
  // The refresh arrives as WM_QUERYENDSESSION with both parameters 0; for this window it means
  // reloading the list, not a session ending.
  const auto refreshes = list.messages(WM_QUERYENDSESSION);
  ASSERT_EQ(refreshes.size(), 1u);
  EXPECT_EQ(refreshes[0].wParam, 0);
  EXPECT_EQ(refreshes[0].lParam, 0);
}

// The answer brings no identity, so the account is stored as the event carried it, with an empty
// one, at the end of the list. Account 1 stays the default.
TEST_F(LogicAccountTest, CreateAppendsTheAccountAsSentWithoutIdentity) {
  Hold({Account("1", true)});
  MailAccount added = Account("");
  added.status = 1;
  EventCreateAccount event(added, screen_.handle());
  EXPECT_EQ(Handle<LogicCreateAccount>(event, S_OK), S_OK);
  EXPECT_EQ(Identities(), (std::vector<std::string>{"1*", ""}));
  ASSERT_EQ(SavedAccounts().size(), 2u);
  EXPECT_EQ(SavedAccounts()[1].password, "pw");
  EXPECT_EQ(settings_.Lock()->accounts[1].status, 1);
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{0}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"添加帐户成功"}));
}

// Covers two failure paths. A refusing answer passes its code 500 to the screen and logs it; a
// transport failure turns E_SOCKET_CONN into E_CREATE_ACCOUNT_TRANSPORT for the screen and adds no
// log entry. Neither path adds an account, and a refusal does not set the mark.
TEST_F(LogicAccountTest, CreateFailureAndTransportFailure) {
  EventCreateAccount event(Account(""), screen_.handle());
  EXPECT_EQ(Handle<LogicCreateAccount>(event, E_ACCOUNT_STATE), E_ACCOUNT_STATE);
  EXPECT_TRUE(settings_.Lock()->accounts.empty());
  EXPECT_FALSE(AccountCreatedMarked());
  LogicCreateAccount logic(event, Context());
  logic.OnTransportError(E_SOCKET_CONN);
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{500, E_CREATE_ACCOUNT_TRANSPORT}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"添加帐户失败500"}));
}

// The identity selects the entry, which is replaced at its place: account 2 stays second. With the
// event's flag false, the default mark on account 1 is untouched.
TEST_F(LogicAccountTest, UpdateReplacesTheAccountWithItsIdentity) {
  Hold({Account("1", true), Account("2")});
  MailAccount changed = Account("2");
  changed.name = "renamed";
  EventUpdateAccount event(changed, false, screen_.handle());
  EXPECT_EQ(Handle<LogicUpdateAccount>(event, S_OK), S_OK);
  EXPECT_EQ(settings_.Lock()->accounts[1].name, "renamed");
  EXPECT_EQ(Identities(), (std::vector<std::string>{"1*", "2"}));
  EXPECT_EQ(SavedAccounts()[1].name, "renamed");
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"更改帐户成功"}));
}

// Keeps at most one default: the mark is taken from account 1 as account 2 receives it.
TEST_F(LogicAccountTest, SettingTheDefaultMovesTheMark) {
  Hold({Account("1", true), Account("2")});
  EventUpdateAccount event(Account("2", true), true, screen_.handle());
  EXPECT_EQ(Handle<LogicUpdateAccount>(event, S_OK), S_OK);
  EXPECT_EQ(Identities(), (std::vector<std::string>{"1", "2*"}));
}

// Marks are cleared even when the identity matches no held account. Updating 9 therefore strips
// the star from 1, adds no account and still returns S_OK, leaving a list without a default.
TEST_F(LogicAccountTest, SettingAnUnknownAccountAsDefaultLeavesNoDefault) {
  Hold({Account("1", true), Account("2")});
  EventUpdateAccount event(Account("9", true), true, screen_.handle());
  EXPECT_EQ(Handle<LogicUpdateAccount>(event, S_OK), S_OK);
  EXPECT_EQ(Identities(), (std::vector<std::string>{"1", "2"}));
}

// A refused update leaves the default mark alone and does not create the config file.
TEST_F(LogicAccountTest, UpdateFailureChangesNothing) {
  Hold({Account("1", true)});
  EventUpdateAccount event(Account("1"), true, screen_.handle());
  EXPECT_EQ(Handle<LogicUpdateAccount>(event, E_ACCOUNT_STATE), E_ACCOUNT_STATE);
  EXPECT_EQ(Identities(), (std::vector<std::string>{"1*"}));
  EXPECT_FALSE(FileExists(kConfigFile));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"更新帐户失败500"}));
}

// Removing 2 from {1, 2*, 3} leaves two accounts without a default, so the first one left takes
// the mark before the list is saved. A fetch is also posted, at normal priority.
TEST_F(LogicAccountTest, DeletingTheDefaultOfThreeMakesTheFirstDefaultAndFetchesAgain) {
  Hold({Account("1"), Account("2", true), Account("3")});
  EventDeleteAccount event("2", screen_.handle());
  EXPECT_EQ(Handle<LogicDeleteAccount>(event, S_OK), S_OK);
  EXPECT_EQ(Identities(), (std::vector<std::string>{"1*", "3"}));
  ASSERT_EQ(reporter_.posted.size(), 1u);
  // The pointer is borrowed: reporter_.posted keeps ownership of the event. The cast proves the
  // class, and window 0 below means the fetch reports to no screen.
  const auto* fetch = dynamic_cast<EventFetchAccount*>(reporter_.posted[0].get());
  ASSERT_NE(fetch, nullptr);
  EXPECT_EQ(fetch->GetWindow(), 0u);
  EXPECT_EQ(fetch->priority, kPriorityNormal);
  ASSERT_EQ(SavedAccounts().size(), 2u);
  EXPECT_TRUE(SavedAccounts()[0].isDefault);
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{0}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"删除帐户成功"}));
}

// The first case removes the default, so the survivor inherits the mark; the second removes the
// other account, so the mark stays. With a single account left, neither case posts a fetch.
TEST_F(LogicAccountTest, DeletingOneOfTwoLeavesTheOtherDefaultAndFetchesNothing) {
  const struct {
    const char* removed;
    std::vector<std::string> left;
  } cases[] = {{"1", {"2*"}}, {"2", {"1*"}}};
  for (const auto& c : cases) {
    // The previous round deleted an account, so the pair is set up again.
    Hold({Account("1", true), Account("2")});
    EventDeleteAccount event(c.removed, screen_.handle());
    EXPECT_EQ(Handle<LogicDeleteAccount>(event, S_OK), S_OK);
    EXPECT_EQ(Identities(), c.left) << c.removed;
  }
  EXPECT_TRUE(reporter_.posted.empty());
}

TEST_F(LogicAccountTest, DeleteFailureKeepsTheAccount) {
  Hold({Account("1", true)});
  EventDeleteAccount event("1", screen_.handle());
  EXPECT_EQ(Handle<LogicDeleteAccount>(event, E_ACCOUNT_STATE), E_ACCOUNT_STATE);
  EXPECT_EQ(Identities(), (std::vector<std::string>{"1*"}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"删除帐户失败500"}));
}

// The answer and the list may disagree both ways: "ghost" is not held and is only counted in the
// log, while account 2 is missing from the answer and keeps status 0. Neither stops account 3 from
// being updated and saved.
TEST_F(LogicAccountTest, StatusOfAnUnknownAccountIsSkippedAndTheRestSaved) {
  Hold({Account("1"), Account("2"), Account("3")});
  EventFetchAccountStatus event;
  EXPECT_EQ(Handle<LogicFetchAccountStatus>(
                event, S_OK,
                "<mxml><response><account identity=\"1\" status=\"2\"/>"
                "<account identity=\"ghost\" status=\"3\"/><account identity=\"3\" status=\"1\"/>"
                "</response></mxml>"),
            S_OK);
  const std::vector<MailAccount> saved = SavedAccounts();
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[0].status, 2);
  EXPECT_EQ(saved[1].status, 0);
  EXPECT_EQ(saved[2].status, 1);
  EXPECT_EQ(settings_.Lock()->accounts[2].status, 1);
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"获取帐户状态成功",
                                                    "帐户状态中有本地没有的帐户，已跳过，个数1"}));
}

// The event has no window, so no screen result appears on either path. The refusal is logged with
// its code, while the transport failure adds no entry.
TEST_F(LogicAccountTest, StatusFailureAndTransportFailureTellNobody) {
  Hold({Account("1")});
  EventFetchAccountStatus event;
  EXPECT_EQ(Handle<LogicFetchAccountStatus>(event, E_ACCOUNT_STATE), E_ACCOUNT_STATE);
  LogicFetchAccountStatus logic(event, Context());
  logic.OnTransportError(E_SOCKET_CONN);
  EXPECT_FALSE(FileExists(kConfigFile));
  EXPECT_TRUE(ScreenResults().empty());
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"获取帐户状态失败500"}));
}

TEST_F(LogicAccountTest, MailConfigReplacesTheProposal) {
  EventFetchMailConfig event("a@163.com", screen_.handle());
  EXPECT_EQ(Handle<LogicFetchMailConfig>(
                event, S_OK,
                "<mxml><response><mailconfig receive=\"pop.163.com\" rport=\"995\" rssl=\"1\" "
                "send=\"smtp.163.com\" sport=\"465\" sssl=\"1\" type=\"1\"/></response></mxml>"),
            S_OK);
  {
    // The named lock lasts until the block closes. It has to end before the next Handle, which
    // changes the same settings.
    auto locked = settings_.Lock();
    ASSERT_NE(locked->mailServerProposal, nullptr);
    EXPECT_EQ(locked->mailServerProposal->receiveServer, "pop.163.com");
    EXPECT_EQ(locked->mailServerProposal->receivePort, 995);
    EXPECT_TRUE(locked->mailServerProposal->receiveSsl);
    EXPECT_EQ(locked->mailServerProposal->sendServer, "smtp.163.com");
    EXPECT_EQ(locked->mailServerProposal->sendPort, 465);
    EXPECT_EQ(locked->mailServerProposal->type, 1);
  }
  // Without `mailconfig` the proposal is empty; a failure keeps it.
  EXPECT_EQ(Handle<LogicFetchMailConfig>(event, S_OK), S_OK);
  EXPECT_EQ(settings_.Lock()->mailServerProposal->receiveServer, "");
  EXPECT_EQ(settings_.Lock()->mailServerProposal->type, 0);
  // The failing code reaches the screen and the end of the log entry unchanged. The proposal lives
  // in memory: none of the three answers creates the config file.
  EXPECT_EQ(Handle<LogicFetchMailConfig>(event, 412), 412);
  EXPECT_NE(settings_.Lock()->mailServerProposal, nullptr);
  EXPECT_FALSE(FileExists(kConfigFile));
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{0, 0, 412}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"获取邮箱配置成功", "获取邮箱配置成功",
                                                    "获取邮箱配置失败412"}));
}

// The old entry must be replaced, not extended. The public mailboxes stay in memory, so no config
// file appears, and a refused fetch leaves the two received entries in place.
TEST_F(LogicAccountTest, MailBoxListReplacesThePublicMailboxes) {
  settings_.Lock()->publicMailboxes = {{"9", "old.cn"}};
  EventFetchMailBox event(screen_.handle());
  EXPECT_EQ(
      Handle<LogicFetchMailBox>(event, S_OK,
                                "<mxml><response><mailbox identity=\"1\" domain=\"163.com\"/>"
                                "<mailbox identity=\"2\" domain=\"qq.com\"/></response></mxml>"),
      S_OK);
  const std::vector<PublicMailbox> mailboxes = settings_.Lock()->publicMailboxes;
  ASSERT_EQ(mailboxes.size(), 2u);
  EXPECT_EQ(mailboxes[1].identity, "2");
  EXPECT_EQ(mailboxes[1].domain, "qq.com");
  EXPECT_FALSE(FileExists(kConfigFile));
  EXPECT_EQ(Handle<LogicFetchMailBox>(event, E_ACCOUNT_STATE), E_ACCOUNT_STATE);
  EXPECT_EQ(settings_.Lock()->publicMailboxes.size(), 2u);
  EXPECT_EQ(LogEntries(),
            (std::vector<std::string>{"获取公共邮箱列表成功", "获取公共邮箱列表失败500"}));
}

TEST_F(LogicAccountTest, NoAccountPasswordReachesTheLog) {
  MailAccount account = Account("1");
  account.password = "Hunter2-Secret";
  EventCreateAccount create(account, screen_.handle());
  EXPECT_EQ(Handle<LogicCreateAccount>(create, S_OK), S_OK);
  EXPECT_EQ(Handle<LogicCreateAccount>(create, E_ACCOUNT_STATE), E_ACCOUNT_STATE);
  EventUpdateAccount update(account, true, screen_.handle());
  EXPECT_EQ(Handle<LogicUpdateAccount>(update, E_ACCOUNT_STATE), E_ACCOUNT_STATE);
  EventFetchAccount fetch;
  EXPECT_EQ(Handle<LogicFetchAccount>(
                fetch, S_OK,
                "<mxml><response><account identity=\"1\" password=\"Hunter2-Secret\"/>"
                "</response></mxml>"),
            S_OK);
  EXPECT_EQ(FileText("log.txt").find("Hunter2"), std::string::npos);
  EXPECT_EQ(FileText(kConfigFile).find("Hunter2"), std::string::npos);
}

}  // namespace
}  // namespace orv
