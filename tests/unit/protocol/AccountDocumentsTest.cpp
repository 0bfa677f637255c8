// The request documents of the mailbox account family, printed compactly,
// against the exact texts the service receives: attribute orders, a public
// mailbox's id against a custom mailbox's servers.
#include <gtest/gtest.h>

#include <string>

#include "events/Events.h"
#include "tests/unit/protocol/LogicTestSupport.h"

namespace orv {
namespace {

// The password holds a quote, an ampersand and a less-than sign, which must come out as entities
// inside an attribute, and the name is non-ASCII, which must pass through unescaped. The receive
// server is filled in so that its absence from the document proves the choice made by mailboxType
// 1.
MailAccount PublicAccount() {
  MailAccount account;
  account.identity = "17";
  account.name = "工作";
  account.displayName = "Li Lei";
  account.address = "lilei@163.com";
  account.login = "lilei";
  account.password = "p\"w&<";
  account.isDefault = true;
  account.mailboxType = 1;
  account.mailboxId = 3;
  account.receiveServer = "pop.163.com";  // never sent for a public mailbox
  return account;
}

// The counterpart with mailboxType 2: the mailbox id is set and must stay out. Ports 993 and 587
// and the opposite SSL flags differ between receiving and sending, so swapping the two servers'
// values would show in the expected text.
MailAccount CustomAccount() {
  MailAccount account;
  account.identity = "18";
  account.name = "home";
  account.displayName = "Han Meimei";
  account.address = "han@example.org";
  account.login = "han";
  account.password = "secret";
  account.mailboxType = 2;
  account.mailboxId = 9;  // never sent for a custom mailbox
  account.type = 2;
  account.receiveServer = "imap.example.org";
  account.receivePort = 993;
  account.receiveSsl = true;
  account.sendServer = "smtp.example.org";
  account.sendPort = 587;
  account.sendSsl = false;
  return account;
}

using AccountDocumentsTest = test::LogicTest;

// With nothing to send, the type element stays childless and prints self-closed. The comparison
// covers the whole text, so an extra attribute or child would fail it.
TEST_F(AccountDocumentsTest, FetchesCarryOnlyTheirType) {
  EventFetchAccount accounts;
  EXPECT_EQ(BuildCompact(accounts),
            "<mxml version=\"2.0\"><request operation=\"Fetch\"><type value=\"Account\"/>"
            "</request></mxml>");
  EventFetchAccountStatus status;
  EXPECT_EQ(BuildCompact(status),
            "<mxml version=\"2.0\"><request operation=\"Fetch\"><type value=\"AccountStatus\"/>"
            "</request></mxml>");
  EventFetchMailBox mailboxes;
  EXPECT_EQ(BuildCompact(mailboxes),
            "<mxml version=\"2.0\"><request operation=\"Fetch\"><type value=\"MailBox\"/>"
            "</request></mxml>");
}

// The bool isDefault is written as 1, and the password p"w&< as p&quot;w&amp;&lt;. Attribute order
// is part of the expected text, so reordering the code that sets them breaks this test.
TEST_F(AccountDocumentsTest, CreatePublicMailboxSendsItsIdAndNoServers) {
  EventCreateAccount event(PublicAccount());
  EXPECT_EQ(BuildCompact(event),
            "<mxml version=\"2.0\"><request operation=\"Create\"><type value=\"Account\">"
            "<account address=\"lilei@163.com\" name=\"工作\" displayname=\"Li Lei\" "
            "login=\"lilei\" password=\"p&quot;w&amp;&lt;\" default=\"1\" mailboxtype=\"1\" "
            "mailboxid=\"3\"/></type></request></mxml>");
}

// Here mailboxtype 2 replaces the mailboxid attribute with the two server groups followed by type.
// Flags are written as 1 or 0, so a false sendSsl still appears as sssl="0" instead of being left
// out.
TEST_F(AccountDocumentsTest, CreateCustomMailboxSendsItsServersAndNoId) {
  EventCreateAccount event(CustomAccount());
  EXPECT_EQ(BuildCompact(event),
            "<mxml version=\"2.0\"><request operation=\"Create\"><type value=\"Account\">"
            "<account address=\"han@example.org\" name=\"home\" displayname=\"Han Meimei\" "
            "login=\"han\" password=\"secret\" default=\"0\" mailboxtype=\"2\" "
            "receive=\"imap.example.org\" rport=\"993\" rssl=\"1\" send=\"smtp.example.org\" "
            "sport=\"587\" sssl=\"0\" type=\"2\"/></type></request></mxml>");
}

// An update differs from a creation in its first attribute: identity stands where address stood,
// and the remaining attributes keep their order. The same public or custom choice by mailboxType
// applies.
TEST_F(AccountDocumentsTest, UpdateLeadsWithTheIdentityAndSendsNoAddress) {
  EventUpdateAccount custom(CustomAccount(), false);
  EXPECT_EQ(BuildCompact(custom),
            "<mxml version=\"2.0\"><request operation=\"Update\"><type value=\"Account\">"
            "<account identity=\"18\" name=\"home\" displayname=\"Han Meimei\" login=\"han\" "
            "password=\"secret\" default=\"0\" mailboxtype=\"2\" receive=\"imap.example.org\" "
            "rport=\"993\" rssl=\"1\" send=\"smtp.example.org\" sport=\"587\" sssl=\"0\" "
            "type=\"2\"/></type></request></mxml>");
  // The true passed as second argument adds no attribute of its own: the document has the same
  // shape as other updates, with default="1" matching the account's own isDefault.
  EventUpdateAccount makeDefault(PublicAccount(), true);
  EXPECT_EQ(BuildCompact(makeDefault),
            "<mxml version=\"2.0\"><request operation=\"Update\"><type value=\"Account\">"
            "<account identity=\"17\" name=\"工作\" displayname=\"Li Lei\" login=\"lilei\" "
            "password=\"p&quot;w&amp;&lt;\" default=\"1\" mailboxtype=\"1\" mailboxid=\"3\"/>"
            "</type></request></mxml>");
}

// Both values travel as the value attribute of a child of the type element, not as an attribute of
// the type itself: identity for the deletion, address for the lookup.
TEST_F(AccountDocumentsTest, DeleteAndMailConfigCarryOneValue) {
  EventDeleteAccount remove("17");
  EXPECT_EQ(BuildCompact(remove),
            "<mxml version=\"2.0\"><request operation=\"Delete\"><type value=\"Account\">"
            "<identity value=\"17\"/></type></request></mxml>");
  EventFetchMailConfig lookup("lilei@163.com");
  EXPECT_EQ(BuildCompact(lookup),
            "<mxml version=\"2.0\"><request operation=\"Fetch\"><type value=\"MailConfig\">"
            "<address value=\"lilei@163.com\"/></type></request></mxml>");
}

}  // namespace
}  // namespace orv
