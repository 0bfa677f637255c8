// The mailbox account procedures: the checks in their order with their
// messages, the records they fill and the events they give.
#include <gtest/gtest.h>

#include "app/AccountEditing.h"
#include "events/Events.h"

namespace orv {
namespace {

// Gives the step's event as the expected type. The reference points into the step, so the step
// must outlive it: keep it in a variable, or use the result within the same expression. EXPECT is
// used because ASSERT can't stand in a function that returns a value.
template <class E>
const E& EventOf(const AccountStep& step) {
  const auto* event = dynamic_cast<const E*>(step.event.get());
  EXPECT_NE(event, nullptr);
  return *event;
}

// The valid starting point that tests spoil one field at a time. The type and the ports aren't set
// here, so they come from the record's own defaults, which must be valid too. Mailbox type 2 is a
// custom mailbox; a public one gets 1.
MailAccount Complete() {
  MailAccount a;
  a.identity = "7";
  a.address = "lilei@work.cn";
  a.password = "pw";
  a.name = "工作";
  a.login = "lilei";
  a.displayName = "Li Lei";
  a.receiveServer = "pop.work.cn";
  a.sendServer = "smtp.work.cn";
  a.mailboxType = 2;
  return a;
}

TEST(AccountEditingTest, CompletenessIsCheckedInOrder) {
  // Each row damages a complete account and names the message expected. The lambdas capture
  // nothing, so they convert to plain function pointers.
  const struct {
    void (*spoil)(MailAccount&);
    AccountMessage message;
  } cases[] = {
      {[](MailAccount& a) { a.address.clear(); }, AccountMessage::kAddressEmpty},
      {[](MailAccount& a) { a.address = "a@b@c.cn"; }, AccountMessage::kAddressWrong},
      {[](MailAccount& a) { a.password.clear(); }, AccountMessage::kPasswordEmpty},
      {[](MailAccount& a) { a.name.clear(); }, AccountMessage::kNameEmpty},
      {[](MailAccount& a) { a.login.clear(); }, AccountMessage::kLoginEmpty},
      {[](MailAccount& a) { a.displayName.clear(); }, AccountMessage::kYourNameEmpty},
      {[](MailAccount& a) { a.type = 0; }, AccountMessage::kServerTypeMissing},
      {[](MailAccount& a) { a.receiveServer.clear(); }, AccountMessage::kReceiveServerEmpty},
      {[](MailAccount& a) { a.sendServer.clear(); }, AccountMessage::kSendServerEmpty},
      {[](MailAccount& a) { a.receivePort = 0; }, AccountMessage::kReceivePortEmpty},
      {[](MailAccount& a) { a.sendPort = 0; }, AccountMessage::kSendPortEmpty},
      {[](MailAccount& a) {
         // The password is checked before the send port, so kPasswordEmpty must win over
         // kSendPortEmpty.
         a.password.clear();  // two faults: the earlier one is told
         a.sendPort = 0;
       },
       AccountMessage::kPasswordEmpty},
  };
  EXPECT_EQ(CheckComplete(Complete()), AccountMessage::kNone);
  for (const auto& c : cases) {
    // A fresh copy for each row keeps one row's damage from hiding the next one's.
    MailAccount a = Complete();
    c.spoil(a);
    EXPECT_EQ(CheckComplete(a), c.message);
  }
}

TEST(AccountEditingTest, APublicMailboxTakesItsDomainAndTheLoginName) {
  MailAccount record = NewAccountRecord();
  EXPECT_EQ(record.receivePort, 110);
  EXPECT_EQ(record.sendPort, 25);
  const PublicMailbox box{"3", "163.com"};
  // A null mailbox, meaning none was chosen, is told as a wrong address.
  EXPECT_EQ(FillPublicAccount(nullptr, "lilei", "pw", record), AccountMessage::kAddressWrong);
  EXPECT_EQ(FillPublicAccount(&box, "lilei", "", record), AccountMessage::kPasswordEmpty);
  EXPECT_EQ(FillPublicAccount(&box, "", "pw", record), AccountMessage::kLoginEmpty);
  // The domain comes from the chosen mailbox, so a login that brings its own "@" is refused.
  EXPECT_EQ(FillPublicAccount(&box, "li@lei", "pw", record), AccountMessage::kAddressWrong);
  EXPECT_EQ(FillPublicAccount(&box, "li lei", "pw", record), AccountMessage::kNone);
  EXPECT_EQ(record.address, "lilei@163.com");
  EXPECT_EQ(record.mailboxId, 3);
  EXPECT_EQ(record.mailboxType, 1);
  EXPECT_EQ(record.name, "li lei");
  EXPECT_EQ(record.displayName, "li lei");

  SettingsData settings;
  // The settings hold no account yet, so the new one becomes the default. The 9 is the window
  // handle, which must come back in the event.
  const AccountStep step = CreateAccount(settings, record, 1, 9);
  const auto& created = EventOf<EventCreateAccount>(step);
  EXPECT_EQ(created.account.status, 1);
  EXPECT_TRUE(created.account.isDefault);  // the first one
  EXPECT_EQ(created.window, WindowHandle(9));
  // With a default account already stored, the same record must no longer be made the default.
  settings.accounts = {Complete()};
  settings.accounts[0].isDefault = true;
  EXPECT_FALSE(
      EventOf<EventCreateAccount>(CreateAccount(settings, record, 1, 9)).account.isDefault);
}

TEST(AccountEditingTest, ACustomMailboxWithoutALookupGuessesItsServers) {
  SettingsData settings;
  EXPECT_EQ(LookUpServerSettings("", 1).message, AccountMessage::kAddressEmpty);
  EXPECT_EQ(LookUpServerSettings("lilei@", 1).message, AccountMessage::kAddressWrong);
  // The blank is removed before the event is made, so the lookup asks for the cleaned address.
  EXPECT_EQ(EventOf<EventFetchMailConfig>(LookUpServerSettings("li lei@work.cn", 1)).address,
            "lilei@work.cn");
  MailAccount record = NewAccountRecord();
  // There is no proposal in the settings and no login typed: the login and name come from the part
  // before the "@", and the servers from the domain, so work.cn gives pop.work.cn and smtp.work.cn
  // with ports 110 and 25.
  FillFromLookup(settings, "li lei@work.cn", "", "pw", record);
  EXPECT_EQ(record.address, "lilei@work.cn");
  EXPECT_EQ(record.login, "lilei");
  EXPECT_EQ(record.name, "lilei");
  EXPECT_EQ(record.receiveServer, "pop.work.cn");
  EXPECT_EQ(record.sendServer, "smtp.work.cn");
  EXPECT_EQ(record.receivePort, 110);
  EXPECT_EQ(record.sendPort, 25);
  EXPECT_TRUE(record.isDefault);

  // A proposal in the settings replaces the guesses: type, servers, ports and encryption are taken
  // from it.
  settings.mailServerProposal = std::make_unique<MailServerConfig>(
      MailServerConfig{2, "imap.work.cn", 993, true, "mail.work.cn", 465, true});
  // The same record is filled again, so this also shows what a second pass overwrites: the typed
  // login "li" wins over "lilei" from the address, but an empty password leaves "pw" in place.
  FillFromLookup(settings, "lilei@work.cn", "li", "", record);
  EXPECT_EQ(record.login, "li");
  EXPECT_EQ(record.password, "pw");  // kept when none is typed
  EXPECT_EQ(record.type, 2);
  EXPECT_EQ(record.receiveServer, "imap.work.cn");
  EXPECT_EQ(record.receivePort, 993);
  EXPECT_TRUE(record.sendSsl);
}

TEST(AccountEditingTest, TheServerStepReadsItsFieldsInOrder) {
  // Ports arrive as typed text. Empty, "0", "99999" (above 65535) and "2a" (not wholly a number)
  // are all told as a missing port, on the receiving or the sending side.
  const struct {
    ServerInput input;
    AccountMessage message;
  } cases[] = {
      {{1, "", "110", false, "smtp.x.cn", "25", false}, AccountMessage::kReceiveServerEmpty},
      {{1, "pop.x.cn", "110", false, "", "25", false}, AccountMessage::kSendServerEmpty},
      {{0, "pop.x.cn", "110", false, "smtp.x.cn", "25", false}, AccountMessage::kServerTypeMissing},
      {{1, "pop.x.cn", "", false, "smtp.x.cn", "25", false}, AccountMessage::kReceivePortEmpty},
      {{1, "pop.x.cn", "0", false, "smtp.x.cn", "25", false}, AccountMessage::kReceivePortEmpty},
      {{1, "pop.x.cn", "99999", false, "smtp.x.cn", "25", false},
       AccountMessage::kReceivePortEmpty},
      {{1, "pop.x.cn", "110", false, "smtp.x.cn", "2a", false}, AccountMessage::kSendPortEmpty},
      {{2, "imap.x.cn", "993", true, "smtp.x.cn", "465", true}, AccountMessage::kNone},
  };
  for (const auto& c : cases) {
    MailAccount record = Complete();
    // The receive port is printed on failure to help find the row.
    EXPECT_EQ(ReadServerSettings(c.input, record), c.message) << c.input.receivePort;
  }
  MailAccount record = Complete();
  // Index 7 is the valid last row, so rows added before it shift this index. ASSERT stops the test
  // here because the checks below rely on the record being filled.
  ASSERT_EQ(ReadServerSettings(cases[7].input, record), AccountMessage::kNone);
  EXPECT_EQ(record.type, 2);  // IMAP
  EXPECT_EQ(record.receivePort, 993);
  EXPECT_TRUE(record.receiveSsl);
  // ServerInputOf() turns the record back into field text, so the number 465 must read "465"
  // again.
  EXPECT_EQ(ServerInputOf(record).sendPort, "465");
  EXPECT_EQ(EventOf<EventCreateAccount>(CreateAccount(SettingsData(), record, 2, 1)).account.type,
            2);
  // CreateAccount() checks completeness itself, so a record damaged after the server step still
  // gets a message.
  record.sendServer.clear();
  EXPECT_EQ(CreateAccount(SettingsData(), record, 2, 1).message, AccountMessage::kSendServerEmpty);
}

TEST(AccountEditingTest, TheListsChoicesAreCheckedBeforeAnyEvent) {
  MailAccount chosen = Complete();
  EXPECT_EQ(RemoveAccount(nullptr, 1).message, AccountMessage::kNoSelection);
  EXPECT_EQ(MakeDefaultAccount(nullptr, 1).message, AccountMessage::kNoSelection);
  // Status 1 blocks changing, removing and making default alike; status 2 further down allows
  // them.
  chosen.status = 1;
  EXPECT_EQ(CheckChangeable(&chosen), AccountMessage::kStatusForbids);
  EXPECT_EQ(RemoveAccount(&chosen, 1).message, AccountMessage::kStatusForbids);
  EXPECT_EQ(MakeDefaultAccount(&chosen, 1).message, AccountMessage::kStatusForbids);
  // The status still forbids changes, yet kAlreadyDefault is told: being the default is checked
  // before the status.
  chosen.isDefault = true;
  EXPECT_EQ(MakeDefaultAccount(&chosen, 1).message, AccountMessage::kAlreadyDefault);
  chosen.status = 2;
  chosen.isDefault = false;
  EXPECT_EQ(EventOf<EventDeleteAccount>(RemoveAccount(&chosen, 1)).identity, "7");
  // The event carries the wish twice, as its own flag and in the account's isDefault, and both
  // must be set.
  const AccountStep made = MakeDefaultAccount(&chosen, 1);
  EXPECT_TRUE(EventOf<EventUpdateAccount>(made).makeDefault);
  EXPECT_TRUE(EventOf<EventUpdateAccount>(made).account.isDefault);
}

TEST(AccountEditingTest, AModificationThatChangesNothingPostsNothing) {
  SettingsData settings;
  settings.accounts = {Complete()};
  // An account equal to the stored one gives neither message nor event. kNone alone therefore
  // doesn't mean that something was posted; callers have to look at the event too.
  const AccountStep unchanged = ModifyAccount(settings, Complete(), 1);
  EXPECT_EQ(unchanged.message, AccountMessage::kNone);
  EXPECT_EQ(unchanged.event, nullptr);
  MailAccount edited = Complete();
  edited.displayName.clear();
  EXPECT_EQ(ModifyAccount(settings, edited, 1).message, AccountMessage::kYourNameEmpty);
  edited = Complete();
  edited.receivePort = 0;  // a custom mailbox must stay complete
  EXPECT_EQ(ModifyAccount(settings, edited, 1).message, AccountMessage::kReceivePortEmpty);
  edited = Complete();
  edited.sendSsl = true;
  // A single changed flag is enough for an event. An ordinary edit must leave makeDefault false,
  // unlike the event from MakeDefaultAccount().
  const AccountStep changed = ModifyAccount(settings, edited, 1);
  EXPECT_FALSE(EventOf<EventUpdateAccount>(changed).makeDefault);
  EXPECT_TRUE(EventOf<EventUpdateAccount>(changed).account.sendSsl);
}

TEST(AccountEditingTest, ResultsAndTheirMessages) {
  EXPECT_EQ(ResultMessage(AccountOperation::kCreate, S_OK), AccountMessage::kSubmitted);
  EXPECT_EQ(ResultMessage(AccountOperation::kCreate, E_FAIL), AccountMessage::kSubmitFailed);
  // The same E_FAIL is told differently by operation: kSubmitFailed for a plain creation,
  // kAddFailed when it came from the server step.
  EXPECT_EQ(ResultMessage(AccountOperation::kCreateFromServerStep, E_FAIL),
            AccountMessage::kAddFailed);
  EXPECT_EQ(ResultMessage(AccountOperation::kRemove, E_ACCOUNT_STATE),
            AccountMessage::kRemoveFailed);
  EXPECT_EQ(ResultMessage(AccountOperation::kChange, S_OK), AccountMessage::kChanged);
  EXPECT_EQ(ResultMessage(AccountOperation::kLookup, E_FAIL), AccountMessage::kLookupFailed);
  // A public list that arrives needs no box, so success maps to kNone here, while a successful
  // creation or change is told.
  EXPECT_EQ(ResultMessage(AccountOperation::kPublicList, S_OK), AccountMessage::kNone);
}

}  // namespace
}  // namespace orv
