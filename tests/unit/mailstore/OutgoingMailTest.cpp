// Sending on the in-memory store: what the listener does with a mail moved
// into the Outbox, the mail the reader reads for the request, and what
// becomes of the mail after the service's answer.
#include <gtest/gtest.h>

#include <string>

#include "mailstore/MailListener.h"
#include "mailstore/MailProps.h"
#include "mailstore/MailTime.h"
#include "mailstore/OutgoingMailReader.h"
#include "store/StoreRoles.h"
#include "tests/support/ClockScope.h"
#include "tests/support/Eventually.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"
#include "tests/unit/mailstore/MailTestSupport.h"

namespace orv {
namespace {

using test::Eventually;
using test::Prop;

// 2008-10-01 03:04:05 UTC, in a zone eight hours ahead.
constexpr std::int64_t kSendTimeUnixMs = 1'222'830'245'000;
// The bias is what is added to local time to get UTC, in minutes, so a zone ahead of UTC has a
// negative one: 11:04:05 - 480 minutes = 03:04:05.
constexpr int kChinaBias = -480;

MailAccount Sender() {
  MailAccount account;
  account.identity = "7";
  account.isDefault = true;
  account.displayName = "李雷";
  account.address = "lilei@163.com";
  return account;
}

// Holds what both halves of sending need: the account on the in-memory store, the settings and the
// reporter for the listener, and the reader that builds the request and files the mail after the
// answer. Logged in is the starting state, because otherwise the listener returns mail to Drafts
// at once.
class OutgoingMailTest : public ::testing::Test {
 protected:
  OutgoingMailTest() { settings_.Lock()->loggedIn = true; }

  // Drafts is the default because the listener tests then move the mail themselves. The request
  // tests pass the Outbox, where the reader looks for it.
  EntryId Written(const std::vector<Recipient>& recipients, const std::string& subject = "hi",
                  const std::string& body = "text",
                  const std::vector<test::AttachmentSpec>& files = {},
                  PropTag role = PR_CE_IPM_DRAFTS_ENTRYID) {
    return test::WrittenMail(*account_.Folder(role), recipients, subject, body, files);
  }
  void MoveTo(const EntryId& id, PropTag from, PropTag to) {
    // The tests go on using the same ID after a move, so they rely on the store keeping the entry
    // ID when a message changes its folder.
    ASSERT_EQ(account_.Folder(from)->MoveMessages({id}, *account_.Folder(to)), S_OK);
  }
  std::vector<EntryId> In(PropTag role) { return test::MessageIds(*account_.Folder(role)); }
  bool InFolder(const EntryId& id, PropTag role) {
    const std::vector<EntryId> ids = In(role);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }

  test::TempDir dir_;
  test::LogScope log_{dir_.path()};
  test::MemoryAccount account_;
  Settings settings_;
  test::ThreadedReporter reporter_;
  OutgoingMailReader reader_{account_.service()};
};

// One TO recipient with a complete address, the least that a mail needs to be sent.
const std::vector<Recipient> kToBob = {{MAPI_TO, "Bob", "bob@example.org"}};

// ---- the listener ----

class OutboxListenerTest : public OutgoingMailTest {
 protected:
  void Listen() { ASSERT_EQ(listener_.Start(), S_OK); }
  // As a member of the derived class it is destroyed before the fixture's own members, so its
  // thread can't outlive the service or the reporter.
  MailListener listener_{account_.service(), reporter_, settings_};
};

TEST_F(OutboxListenerTest, AMailMovedIntoTheOutboxIsSentOnce) {
  const EntryId id = Written(kToBob);
  // Listening starts after the mail is written, so the move is the first thing the listener hears
  // of it.
  Listen();
  MoveTo(id, PR_CE_IPM_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID);
  ASSERT_TRUE(Eventually([&] { return reporter_.count() >= 1; }));
  listener_.Stop();
  ASSERT_EQ(reporter_.count(), 1u);
  const auto* send = reporter_.At<EventSendEmail>(0);
  ASSERT_NE(send, nullptr);
  EXPECT_EQ(send->entryId, EntryIdToText(id));
  EXPECT_EQ(send->category, kCatMail);
  EXPECT_EQ(send->operation, kOpCreate);
  EXPECT_EQ(send->priority, kPriorityNormal);
  // The event carries just the entry ID. The mail waits in the Outbox until the answer decides
  // where it goes.
  EXPECT_TRUE(InFolder(id, PR_IPM_OUTBOX_ENTRYID));
}

TEST_F(OutboxListenerTest, AMailWithoutAUsableToAddressGoesBackToDrafts) {
  // What counts is an address in the TO list with something before the "@". Good addresses under
  // CC or BCC do not make up for a missing one.
  const std::vector<std::vector<Recipient>> cases = {
      {{MAPI_CC, "Bob", "bob@example.org"}},            // CC only
      {{MAPI_TO, "", "@example.org"}},                  // "@" first
      {{MAPI_TO, "Bob", ""}, {MAPI_BCC, "", "b@x.y"}},  // no TO address
      {},
  };
  Listen();
  for (const auto& recipients : cases) {
    // Each mail is back in Drafts before the next is written, so the cases do not mix in the one
    // listener.
    const EntryId id = Written(recipients);
    MoveTo(id, PR_CE_IPM_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID);
    // The move sets the flags for itself and writes the old ones back after
    // it: the mail is back once both have happened.
    ASSERT_TRUE(Eventually([&] {
      return InFolder(id, PR_CE_IPM_DRAFTS_ENTRYID) &&
             Prop(*account_.Open(id), PR_MESSAGE_FLAGS).AsLong() ==
                 (MSGFLAG_FROMME | MSGFLAG_UNSENT);
    }));
  }
  listener_.Stop();
  EXPECT_EQ(reporter_.count(), 0u);
  EXPECT_TRUE(In(PR_IPM_OUTBOX_ENTRYID).empty());
}

// The queue of mail to send decides what a send posted while logged out
// becomes; the mail stays in the Outbox.
TEST_F(OutboxListenerTest, WhileLoggedOutAMailWaitsInTheOutbox) {
  settings_.Lock()->loggedIn = false;
  const EntryId id = Written(kToBob);
  Listen();
  MoveTo(id, PR_CE_IPM_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID);
  listener_.Stop();  // the move has been handled
  ASSERT_EQ(reporter_.count(), 1u);
  EXPECT_EQ(reporter_.At<EventSendEmail>(0)->entryId, EntryIdToText(id));
  EXPECT_TRUE(InFolder(id, PR_IPM_OUTBOX_ENTRYID));
}

TEST_F(OutboxListenerTest, OnlyTheOutboxSendsAndAMailInARequestIsNotPostedAgain) {
  const EntryId toSent = Written(kToBob);
  const EntryId handed = Written(kToBob);
  // The value 1 says that a send request already holds this mail. Posting it again would send it
  // twice.
  ASSERT_EQ(account_.Open(handed)->SetProps({PropValue::Long(PROP_HANDED_TO_SERVICE, 1)}), S_OK);
  const EntryId sendable = Written(kToBob);
  Listen();
  MoveTo(toSent, PR_CE_IPM_DRAFTS_ENTRYID, PR_IPM_SENTMAIL_ENTRYID);
  MoveTo(handed, PR_CE_IPM_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID);
  // The mail that may be sent is moved last, so by the time its event is there the listener has
  // been told of the other two as well.
  MoveTo(sendable, PR_CE_IPM_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID);
  ASSERT_TRUE(Eventually([&] { return reporter_.count() >= 1; }));
  listener_.Stop();  // every move before it has been handled
  ASSERT_EQ(reporter_.count(), 1u);
  EXPECT_EQ(reporter_.At<EventSendEmail>(0)->entryId, EntryIdToText(sendable));
  EXPECT_TRUE(InFolder(toSent, PR_IPM_SENTMAIL_ENTRYID));
  EXPECT_TRUE(InFolder(handed, PR_IPM_OUTBOX_ENTRYID));
}

// ---- the mail to send ----

class SendRequestTest : public OutgoingMailTest {
 protected:
  SendRequestTest() { SetClock(&clock_); }
  ~SendRequestTest() override { SetClock(nullptr); }
  // Reads `id` for its send request.
  Result Read(const EntryId& id) { return reader_.ReadMailToSend(EntryIdToText(id), mail_); }
  ManualClock clock_{FileTimeFromUnixMs(kSendTimeUnixMs), kChinaBias};
  OutgoingMail mail_;
};

TEST_F(SendRequestTest, TheMailIsReadAsStoredWithItsReadableAttachments) {
  const EntryId id =
      Written({{MAPI_TO, " 韩梅梅 ", "hanmeimei@126.com"},
               {MAPI_BCC, "", "bob@example.org"},
               {MAPI_CC, "Tom \"T\" Li", "tom@example.org"}},
              "周末聚会", "周六见！\r\n",
              {{"first", "12345", 999}, {"unreadable", std::nullopt}, {"third", "xy"}},
              PR_IPM_OUTBOX_ENTRYID);
  ASSERT_EQ(Read(id), S_OK);
  EXPECT_EQ(mail_.subject, "周末聚会");
  ASSERT_EQ(mail_.recipients.size(), 3u);
  EXPECT_EQ(mail_.recipients[0].kind, RecipientKind::kTo);
  EXPECT_EQ(mail_.recipients[0].name, " 韩梅梅 ");
  EXPECT_EQ(mail_.recipients[0].address, "hanmeimei@126.com");
  EXPECT_EQ(mail_.recipients[1].kind, RecipientKind::kBcc);
  EXPECT_EQ(mail_.recipients[1].name, "");
  EXPECT_EQ(mail_.recipients[2].kind, RecipientKind::kCc);
  EXPECT_EQ(mail_.recipients[2].name, "Tom \"T\" Li");
  EXPECT_EQ(mail_.body, "周六见！\r\n");
  ASSERT_EQ(mail_.attachments.size(), 2u);
  EXPECT_EQ(mail_.attachments[0].number, 0);
  EXPECT_EQ(mail_.attachments[0].fileName, "first");
  EXPECT_EQ(mail_.attachments[0].data, "12345");
  EXPECT_EQ(mail_.attachments[1].number, 2);
  EXPECT_EQ(mail_.attachments[1].data, "xy");
  EXPECT_EQ(Prop(*account_.Open(id), PROP_HANDED_TO_SERVICE).AsLong(), 1);
}

TEST_F(SendRequestTest, AMailThatCannotBeSentIsRefusedAndLeftAsItWas) {
  const EntryId ccOnly = Written({{MAPI_CC, "", "c@x.y"}}, "s", "b", {}, PR_IPM_OUTBOX_ENTRYID);
  const EntryId inDrafts = Written(kToBob);
  const EntryId handed = Written(kToBob, "s", "b", {}, PR_IPM_OUTBOX_ENTRYID);
  ASSERT_EQ(account_.Open(handed)->SetProps({PropValue::Long(PROP_HANDED_TO_SERVICE, 1)}), S_OK);
  EXPECT_EQ(Read(ccOnly), E_FAIL);
  EXPECT_FALSE(Prop(*account_.Open(ccOnly), PROP_HANDED_TO_SERVICE).Holds(PROP_HANDED_TO_SERVICE));
  mail_ = {};
  EXPECT_EQ(Read(inDrafts), MAPI_E_NOT_FOUND);
  EXPECT_EQ(Read(handed), MAPI_E_NOT_FOUND);
  EXPECT_EQ(Read(EntryId(20, 7)), MAPI_E_NOT_FOUND);
  EXPECT_TRUE(mail_.recipients.empty() && mail_.body.empty());
}

// ---- after the answer ----

TEST_F(SendRequestTest, ASentMailIsMarkedBeforeItMovesToSent) {
  const EntryId id = Written(kToBob, "s", "b", {}, PR_IPM_OUTBOX_ENTRYID);
  ASSERT_EQ(Read(id), S_OK);
  ASSERT_EQ(reader_.MarkMailSent(EntryIdToText(id), Sender(), true), S_OK);
  EXPECT_TRUE(In(PR_IPM_OUTBOX_ENTRYID).empty());
  ASSERT_TRUE(InFolder(id, PR_IPM_SENTMAIL_ENTRYID));
  auto sent = account_.Open(id);
  EXPECT_EQ(Prop(*sent, PR_MESSAGE_FLAGS).AsLong(), MSGFLAG_FROMME);
  EXPECT_EQ(Prop(*sent, PROP_HANDED_TO_SERVICE).AsLong(), 0);
  EXPECT_EQ(Prop(*sent, PR_MESSAGE_DELIVERY_TIME).AsTime(), clock_.UtcNow());
  EXPECT_EQ(Prop(*sent, PR_SENDER_EMAIL_ADDRESS).AsText(), "\"李雷\"<lilei@163.com>");
}

TEST_F(SendRequestTest, WithoutSaveSentASentMailIsKeptNowhere) {
  const EntryId id = Written(kToBob, "s", "b", {}, PR_IPM_OUTBOX_ENTRYID);
  // No request was written before, so this also shows that filing the mail does not depend on the
  // mark.
  ASSERT_EQ(reader_.MarkMailSent(EntryIdToText(id), Sender(), false), S_OK);
  // Looks through the standard folders, so a mail that was merely moved to the deleted items would
  // be found. The open by ID below covers other places.
  for (const StoreRole& role : kStoreRoles) {
    EXPECT_FALSE(InFolder(id, role.property)) << role.displayName;
  }
  std::unique_ptr<IMessage> gone;
  EXPECT_NE(account_.store().OpenMessage(id, gone), S_OK);
}

TEST_F(SendRequestTest, AMailThatWasNotSentReturnsToDraftsUnsent) {
  const EntryId id = Written(kToBob, "s", "b", {}, PR_IPM_OUTBOX_ENTRYID);
  ASSERT_EQ(Read(id), S_OK);
  ASSERT_EQ(reader_.ReturnMailToDrafts(EntryIdToText(id)), S_OK);
  ASSERT_TRUE(InFolder(id, PR_CE_IPM_DRAFTS_ENTRYID));
  auto draft = account_.Open(id);
  EXPECT_EQ(Prop(*draft, PR_MESSAGE_FLAGS).AsLong(), MSGFLAG_FROMME | MSGFLAG_UNSENT);
  EXPECT_EQ(Prop(*draft, PROP_HANDED_TO_SERVICE).AsLong(), 0);
}

// An earlier run ended with mail in the Outbox: one in a send request it
// never saw answered, one it never saw arrive. Both wait in the Outbox to be
// sent; the one in a request is released, with its Message-ID kept, so the
// service knows it again. Drafts stays as it was.
TEST_F(SendRequestTest, MailAnEarlierRunLeftInTheOutboxWaitsThereToBeSent) {
  const EntryId handed = Written(kToBob, "s", "b", {}, PR_IPM_OUTBOX_ENTRYID);
  OutgoingMail first;
  ASSERT_EQ(reader_.ReadMailToSend(EntryIdToText(handed), first), S_OK);
  const EntryId waiting = Written(kToBob, "w", "b", {}, PR_IPM_OUTBOX_ENTRYID);
  const EntryId draft = Written(kToBob);
  EXPECT_EQ(reader_.ReleaseMailLeftInOutbox(), 1);
  EXPECT_TRUE(InFolder(handed, PR_IPM_OUTBOX_ENTRYID));
  EXPECT_TRUE(InFolder(waiting, PR_IPM_OUTBOX_ENTRYID));
  EXPECT_TRUE(InFolder(draft, PR_CE_IPM_DRAFTS_ENTRYID));
  for (const EntryId& id : {handed, waiting, draft}) {
    auto mail = account_.Open(id);
    EXPECT_EQ(Prop(*mail, PR_MESSAGE_FLAGS).AsLong(), MSGFLAG_FROMME | MSGFLAG_UNSENT);
    EXPECT_NE(Prop(*mail, PROP_HANDED_TO_SERVICE).AsLong(), 1);
  }
  OutgoingMail again;
  ASSERT_EQ(reader_.ReadMailToSend(EntryIdToText(handed), again), S_OK);
  EXPECT_EQ(again.messageId, first.messageId);
  EXPECT_EQ(reader_.ReleaseMailLeftInOutbox(), 1);
  EXPECT_EQ(reader_.ReleaseMailLeftInOutbox(), 0);
}

// ---- the time text ----

TEST(FormatMailTimeTest, WholeHoursOfTheZoneAndNoSpaceAfterTheComma) {
  const FileTime utc = FileTimeFromUnixMs(kSendTimeUnixMs);  // Wed 2008-10-01 03:04:05 UTC
  // The half hour of a zone is left out of the clock time as well as the offset: at a bias of -330
  // the text says 08:04:05 +0500, not 08:34:05, and so still names the right moment. A bias of 300
  // goes back over midnight, which changes the weekday, the day and the month.
  const std::vector<std::pair<int, std::string>> cases = {
      {kChinaBias, "Wed,1 Oct 2008 11:04:05 +0800"},
      {0, "Wed,1 Oct 2008 03:04:05 +0000"},
      {300, "Tue,30 Sep 2008 22:04:05 -0500"},
      {-330, "Wed,1 Oct 2008 08:04:05 +0500"},  // +05:30 counts as +05
      {-720, "Wed,1 Oct 2008 15:04:05 +1200"},
  };
  for (const auto& [bias, text] : cases) EXPECT_EQ(FormatMailTime(utc, bias), text) << bias;
}

TEST(FormatMailTimeTest, TheCurrentTimeComesFromTheProcessClock) {
  test::ClockScope clock;
  // The form without arguments has to take both the time and the zone from the process clock, or
  // it would differ from the call that is given them.
  EXPECT_EQ(FormatMailTime(), FormatMailTime(clock->UtcNow(), clock->BiasMinutes()));
}

}  // namespace
}  // namespace orv
