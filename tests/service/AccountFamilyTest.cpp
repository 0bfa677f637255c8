// The mailbox account family against the service, driven by the client's
// operations: what the client sends is stored, what the service answers is
// what the client keeps, and every change is announced with "ACCOUNT".
#include <gtest/gtest.h>

#include "FamilyFixture.h"
#include "events/Events.h"
#include "service/base/ServiceCodes.h"

namespace orv::service::test {
namespace {

// Runs account operations through the client's event objects and checks the two sides against each
// other: Stored() reads the service's store directly, Held() reads the client's list, and
// Pending() takes the notices waiting for the user. An account built by PublicAccount names no
// servers, so the service has to fill them in from mailboxId; CustomAccount brings its own.
// Creating an account gives the client no identity, so the tests call Fetch() before they update
// or delete by identity. Pending() empties the queue as it reads it, so a test that looks at a
// later step drains it first.
MailAccount PublicAccount(const std::string& login) {
  MailAccount account;
  account.address = login + "@163.com";
  account.name = login;
  account.displayName = "Li " + login;
  account.login = login;
  account.password = "Mb-" + login + "-pw";
  account.mailboxType = 1;
  account.mailboxId = 1;  // 163.com
  return account;
}

// The login is the whole address here, unlike PublicAccount, where it is the part before the @.
// The type set to 2 is what the update test expects back as the stored protocol.
MailAccount CustomAccount(const std::string& address) {
  MailAccount account;
  account.address = address;
  account.name = "own";
  account.login = address;
  account.password = "Own-Secret-9";
  account.mailboxType = 2;
  account.type = 2;
  account.receiveServer = "imap.example.org";
  account.receivePort = 993;
  account.receiveSsl = true;
  account.sendServer = "smtp.example.org";
  account.sendPort = 587;
  return account;
}

class AccountFamilyTest : public FamilyFixture {
 protected:
  // Afterwards the client holds the account with an empty identity; the number the service gave it
  // arrives with Fetch().
  Result Create(const MailAccount& account) {
    EventCreateAccount event(account);
    return Run(event);
  }

  // The download replaces the client's list instead of adding to it: one Create followed by one
  // Fetch leaves one held account.
  Result Fetch() {
    EventFetchAccount event;
    return Run(event);
  }

  // Goes past the client and the protocol, so it shows what was really stored even when the
  // client's copy differs.
  std::vector<MailboxAccount> Stored() {
    std::vector<MailboxAccount> accounts;
    EXPECT_EQ(store().accounts().List(kUser, accounts), S_OK);
    return accounts;
  }

  // Returns a copy made while the lock is held, so callers can index it without locking. Copy an
  // element out before keeping it: a reference into the returned vector dies with the statement.
  std::vector<MailAccount> Held() { return client_.Lock()->accounts; }

  // "identity[*]" of the client's accounts, * marking the default.
  std::vector<std::string> HeldMarks() {
    // Accounts 4 and 5 with 4 as the default give {"4*", "5"}, so one comparison checks the order,
    // the identities and the place of the mark.
    std::vector<std::string> marks;
    for (const MailAccount& a : Held()) marks.push_back(a.identity + (a.isDefault ? "*" : ""));
    return marks;
  }
};

TEST_F(AccountFamilyTest, APublicMailboxGetsTheProvidersServersAndComesBackWhole) {
  ASSERT_EQ(Create(PublicAccount("lilei")), S_OK);
  EXPECT_EQ(Pending(), (std::vector<std::string>{"ACCOUNT"}));
  const std::vector<MailboxAccount> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  // PublicAccount set neither server nor port, so this name and 995 were derived from mailboxId 1.
  EXPECT_EQ(stored[0].receive, "pop.163.com");
  EXPECT_EQ(stored[0].receivePort, 995);
  EXPECT_TRUE(stored[0].isDefault) << "the first account is the default";
  EXPECT_EQ(stored[0].password, "Mb-lilei-pw");
  ASSERT_EQ(Held().size(), 1u);
  EXPECT_EQ(Held()[0].identity, "") << "the identity comes with the download";

  // From here on the values have made the full round trip: client to store, then store back to
  // client.
  ASSERT_EQ(Fetch(), S_OK);
  ASSERT_EQ(Held().size(), 1u);
  const MailAccount held = Held()[0];
  EXPECT_EQ(held.identity, std::to_string(stored[0].id));
  EXPECT_EQ(held.address, "lilei@163.com");
  EXPECT_EQ(held.displayName, "Li lilei");
  EXPECT_EQ(held.password, "Mb-lilei-pw");
  EXPECT_EQ(held.mailboxType, 1);
  EXPECT_EQ(held.mailboxId, 1);
  EXPECT_EQ(held.receiveServer, "pop.163.com");
  EXPECT_EQ(held.sendPort, 465);
  EXPECT_TRUE(held.isDefault);
  EXPECT_EQ(held.status, 0);
  EXPECT_TRUE(Faults().empty());
  // Checked last because the password has by now travelled in both directions, in the create
  // request and in the download.
  EXPECT_EQ(Log().find("Mb-lilei-pw"), std::string::npos);
}

TEST_F(AccountFamilyTest, UpdatesKeepTheAddressAndAnEmptyPasswordKeepsTheStoredOne) {
  ASSERT_EQ(Create(CustomAccount("han@example.org")), S_OK);
  ASSERT_EQ(Fetch(), S_OK);
  MailAccount changed = Held()[0];
  changed.name = "renamed";
  changed.address = "other@example.org";  // the update does not carry it
  changed.password.clear();
  changed.sendPort = 2525;
  // The flag is false because this update leaves the default mark alone; the test of the default
  // rule passes true when it moves the mark.
  EventUpdateAccount update(changed, false);
  ASSERT_EQ(Run(update), S_OK);
  const MailboxAccount stored = Stored()[0];
  EXPECT_EQ(stored.name, "renamed");
  EXPECT_EQ(stored.address, "han@example.org");
  // An empty password in an update means "unchanged", so a client can rename an account without
  // sending the secret again.
  EXPECT_EQ(stored.password, "Own-Secret-9");
  EXPECT_EQ(stored.sendPort, 2525);
  EXPECT_EQ(stored.protocol, 2);
  // Both the create and the update announced ACCOUNT and nothing was taken in between, yet one
  // entry is waiting: a keyword that is already pending is not queued twice.
  EXPECT_EQ(Pending(), (std::vector<std::string>{"ACCOUNT"}));
}

TEST_F(AccountFamilyTest, TheDefaultRuleHoldsOnBothSides) {
  SyncSettings settings;
  // Without this setting the third Create would be refused: the test of refused changes gets
  // kErrorOverLimit with two accounts stored.
  settings.accountlimit = 3;
  ASSERT_EQ(store().syncSettings().Put(kUser, settings), S_OK);
  ASSERT_EQ(Create(PublicAccount("a")), S_OK);
  ASSERT_EQ(Create(PublicAccount("b")), S_OK);
  ASSERT_EQ(Create(PublicAccount("c")), S_OK);
  ASSERT_EQ(Fetch(), S_OK);
  // The service assigns the identities, so they are read back and not assumed. The list keeps the
  // order of creation: a, b, c.
  const std::vector<std::string> ids = {Held()[0].identity, Held()[1].identity, Held()[2].identity};
  EXPECT_EQ(HeldMarks(), (std::vector<std::string>{ids[0] + "*", ids[1], ids[2]}));

  MailAccount second = Held()[1];
  second.isDefault = true;
  EventUpdateAccount makeDefault(second, true);
  ASSERT_EQ(Run(makeDefault), S_OK);
  // No Fetch ran since the update, so the client itself moved the mark from the first account to
  // the second.
  EXPECT_EQ(HeldMarks(), (std::vector<std::string>{ids[0], ids[1] + "*", ids[2]}));

  // Deletes the current default. The mark must pass to the first account left, and the client
  // applies that rule before it has downloaded anything.
  EventDeleteAccount remove(ids[1]);
  ASSERT_EQ(Run(remove), S_OK);
  EXPECT_EQ(HeldMarks(), (std::vector<std::string>{ids[0] + "*", ids[2]}));
  ASSERT_EQ(reporter_.posted.size(), 1u) << "the client downloads the list again";
  // The fixture only collects posted events, so the follow-up download is run by hand. The marks
  // must be the same afterwards, which shows that client and service chose the same new default.
  ASSERT_EQ(Run(*reporter_.posted[0]), S_OK);
  EXPECT_EQ(HeldMarks(), (std::vector<std::string>{ids[0] + "*", ids[2]}));
  const std::vector<MailboxAccount> stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_TRUE(stored[0].isDefault);
  EXPECT_FALSE(stored[1].isDefault);
}

TEST_F(AccountFamilyTest, RefusedChangesLeaveBothSidesAsTheyWere) {
  ASSERT_EQ(Create(PublicAccount("a")), S_OK);
  ASSERT_EQ(Create(PublicAccount("b")), S_OK);
  ASSERT_EQ(Fetch(), S_OK);
  // Drops the notice left by the two creates, so that the check for an empty queue at the end
  // speaks for the refused changes alone.
  Pending();
  MailAccount unknown = Held()[0];
  unknown.identity = "999";
  MailAccount bad = CustomAccount("x@example.org");
  bad.receiveServer = "pop example org";
  // Two accounts are stored, so the user is at the limit, and the codes show which check comes
  // first. Account "c" is valid and fails on the limit, while "A" is reported as a duplicate of
  // "a", so addresses compare without regard to case and before the limit. The malformed server
  // name is likewise reported ahead of it. The lambdas capturing by reference need `unknown` and
  // `bad` to live until the loop ends.
  const struct {
    std::function<std::unique_ptr<IEvent>()> make;
    Result code;
  } cases[] = {
      {[] { return std::make_unique<EventCreateAccount>(PublicAccount("c")); }, kErrorOverLimit},
      {[] { return std::make_unique<EventCreateAccount>(PublicAccount("A")); }, E_ENTRY_EXISTS},
      {[&] { return std::make_unique<EventCreateAccount>(bad); }, kErrorBadRequest},
      {[] {
         // No provider has number 77. The lookup fails before the limit is considered, so the code
         // is "no such entry" and not "over limit".
         MailAccount unknownProvider = PublicAccount("d");
         unknownProvider.mailboxId = 77;
         return std::make_unique<EventCreateAccount>(unknownProvider);
       },
       kErrorNoSuchEntry},
      {[&] { return std::make_unique<EventUpdateAccount>(unknown, false); }, kErrorNoSuchEntry},
      {[] { return std::make_unique<EventDeleteAccount>("abc"); }, kErrorNoSuchEntry},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<IEvent> event = c.make();
    EXPECT_EQ(Run(*event), c.code);
  }
  EXPECT_EQ(Stored().size(), 2u);
  EXPECT_EQ(Held().size(), 2u);
  EXPECT_TRUE(Pending().empty());
  EXPECT_TRUE(Faults().empty()) << "refusals are not protocol faults";
}

TEST_F(AccountFamilyTest, AnotherUsersAddressIsRefusedAndAnOwnClaimWaitsForItsProof) {
  ASSERT_EQ(store().accounts().GiveAddress("bob_1234", "Taken@163.com"), S_OK);
  EXPECT_EQ(Create(PublicAccount("taken")), E_ENTRY_EXISTS);
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(store().accounts().GiveAddress("alice_01", "taken@163.com"), E_ENTRY_EXISTS);

  ASSERT_EQ(Create(PublicAccount("lilei")), S_OK);
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_FALSE(Stored()[0].owned);
  ASSERT_EQ(store().accounts().MarkAddressProven(kUser, Stored()[0].id), S_OK);
  EXPECT_TRUE(Stored()[0].owned);
  // Removed, the address it proved is free again.
  ASSERT_EQ(store().accounts().Remove(kUser, Stored()[0].id), S_OK);
  std::string owner;
  EXPECT_EQ(store().accounts().OwnerOf("lilei@163.com", owner), kErrorNoSuchEntry);
}

TEST_F(AccountFamilyTest, AnAccountBeingSetUpCanBeNeitherChangedNorRemoved) {
  ASSERT_EQ(Create(PublicAccount("a")), S_OK);
  ASSERT_EQ(Fetch(), S_OK);
  // The status is set in the store after the download, so the client's copy does not know of it
  // and the refusal has to come from the service.
  ASSERT_EQ(store().accounts().SetStatus(kUser, Stored()[0].id, 1), S_OK);
  EventUpdateAccount update(Held()[0], true);
  EXPECT_EQ(Run(update), E_ACCOUNT_STATE);
  EventDeleteAccount remove(Held()[0].identity);
  EXPECT_EQ(Run(remove), E_ACCOUNT_STATE);
  EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(AccountFamilyTest, StatusesReachTheClientsAccounts) {
  ASSERT_EQ(Create(PublicAccount("a")), S_OK);
  ASSERT_EQ(Create(PublicAccount("b")), S_OK);
  ASSERT_EQ(Fetch(), S_OK);
  const std::vector<MailboxAccount> stored = Stored();
  ASSERT_EQ(store().accounts().SetStatus(kUser, stored[1].id, 3), S_OK);
  // Brings over the statuses without a full Fetch(). Setting just the second account to 3 shows
  // that the values are matched to the right accounts.
  EventFetchAccountStatus event;
  ASSERT_EQ(Run(event), S_OK);
  EXPECT_EQ(Held()[0].status, 0);
  EXPECT_EQ(Held()[1].status, 3);
}

TEST_F(AccountFamilyTest, MailConfigProposesKnownServersOnly) {
  // The capitals are deliberate: the domain must be recognised whatever its case.
  EventFetchMailConfig known("someone@QQ.com");
  ASSERT_EQ(Run(known), S_OK);
  {
    // The inner block ends the lock before the next event runs and needs the client's data again.
    auto locked = client_.Lock();
    ASSERT_NE(locked->mailServerProposal, nullptr);
    EXPECT_EQ(locked->mailServerProposal->receiveServer, "pop.qq.com");
    EXPECT_EQ(locked->mailServerProposal->receivePort, 995);
    EXPECT_TRUE(locked->mailServerProposal->receiveSsl);
    EXPECT_EQ(locked->mailServerProposal->sendServer, "smtp.qq.com");
    EXPECT_EQ(locked->mailServerProposal->type, 1);
  }
  // A well-formed address at an unknown domain and a text that is no address get different codes,
  // so a client can tell "enter the servers yourself" from "correct the address".
  EventFetchMailConfig unknown("someone@example.org");
  EXPECT_EQ(Run(unknown), kErrorNoSuchEntry);
  EventFetchMailConfig broken("no address");
  EXPECT_EQ(Run(broken), kErrorBadRequest);
}

TEST_F(AccountFamilyTest, PublicMailboxesListTheProviders) {
  EventFetchMailBox event;
  ASSERT_EQ(Run(event), S_OK);
  const std::vector<PublicMailbox> mailboxes = client_.Lock()->publicMailboxes;
  // A lower bound lets providers be added at the end. The first entry is fixed, because
  // PublicAccount relies on mailboxId 1 being 163.com.
  ASSERT_GE(mailboxes.size(), 5u);
  EXPECT_EQ(mailboxes[0].identity, "1");
  EXPECT_EQ(mailboxes[0].domain, "163.com");
}

TEST_F(AccountFamilyTest, ARequestWithoutItsAccountIsAFault) {
  // Built by hand because the client's create event carries an account. The frame is complete,
  // with version, operation and type; just the account element is absent.
  Request request;
  tinyxml2::XMLElement* mxml = request.document.NewElement("mxml");
  mxml->SetAttribute("version", "2.0");
  request.document.InsertEndChild(mxml);
  tinyxml2::XMLElement* element = mxml->InsertNewChildElement("request");
  element->SetAttribute("operation", "Create");
  element->InsertNewChildElement("type")->SetAttribute("value", "Account");
  Exchange exchange;
  Post(HttpPort(), request, session_, exchange);
  ASSERT_TRUE(exchange.parsed);
  EXPECT_EQ(exchange.response.result, kErrorBadRequest);
  // The code is the same as for a malformed server name, but that refusal leaves no fault line. A
  // fault is recorded when the request itself breaks the protocol.
  EXPECT_EQ(Faults().size(), 1u);
}

}  // namespace
}  // namespace orv::service::test
