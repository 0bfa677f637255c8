// The mail listener on the in-memory store: the body fetch and the
// attachment fetch it posts for what the user asks, the marks that keep a
// request from being posted twice, the downloads it asks for again after a
// login (and their back-off), and the thread's start and end.
#include <gtest/gtest.h>

#include <string>

#include "base/Log.h"
#include "mailstore/IncomingMailWriter.h"
#include "mailstore/MailListener.h"
#include "platform/AtomicFile.h"
#include "tests/support/ClockScope.h"
#include "tests/support/Eventually.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"
#include "tests/unit/mailstore/MailTestSupport.h"

namespace orv {
namespace {

using test::Attachment;
using test::Eventually;
using test::Prop;

// The mails are written before the listener starts, so that it hears only
// what the test does afterwards (in memory every property the writer sets
// is a change of its own).
class MailListenerTest : public ::testing::Test {
 protected:
  // An ASSERT in a helper leaves just the helper, so a failed start is reported but the test goes
  // on.
  void Listen() { ASSERT_EQ(listener_.Start(), S_OK); }

  // A mail of identity 88 with `held` of 20 body bytes and two attachments
  // of 120000 and 70000 bytes, the first with `firstHeld` bytes.
  EntryId Mail(std::size_t held, const std::string& firstHeld = "") {
    IncomingMailWriter writer(account_.service(), settings_, alert_);
    IncomingMail mail;
    mail.hasHead = true;
    mail.identity = 88;
    mail.subject = "s";
    mail.bodyAnnounced = true;
    mail.bodyLength = 20;
    mail.body = std::string(held, 'b');
    mail.bodyUtf8 = true;
    mail.attachments = {test::Announced("a", 2, 120000), test::Announced("b", 3, 70000)};
    if (!firstHeld.empty()) mail.attachments[0].data = firstHeld;
    EXPECT_EQ(writer.WriteNewMail(mail, false), S_OK);
    return account_.Inbox().back();
  }
  std::int32_t Status(const EntryId& id) {
    return Prop(*account_.Open(id), PR_MSG_STATUS).AsLong();
  }
  std::int32_t AttachStatus(const EntryId& id, std::int32_t number) {
    return Prop(*Attachment(*account_.Open(id), number), PROP_ATTACH_STATUS).AsLong();
  }
  // What the user's mail program does when the user asks for the rest.
  void UserAsksForBody(const EntryId& id) {
    ASSERT_EQ(account_.Open(id)->SetProps(
                  {PropValue::Long(PR_MSG_STATUS, Status(id) | MSGSTATUS_REMOTE_DOWNLOAD)}),
              S_OK);
  }
  void UserSetsAttachmentWanted(const EntryId& id, std::int32_t number, bool wanted) {
    const std::int32_t status = AttachStatus(id, number);
    ASSERT_EQ(Attachment(*account_.Open(id), number)
                  ->SetProps({PropValue::Long(PROP_ATTACH_STATUS,
                                              wanted ? status | ATTACH_STATUS_DOWNLOAD_WANTED
                                                     : status & ~ATTACH_STATUS_DOWNLOAD_WANTED)}),
              S_OK);
  }
  bool Posted(std::size_t count) {
    return Eventually([&] { return reporter_.count() >= count; });
  }

  test::TempDir dir_;
  test::LogScope log_{dir_.path()};
  test::MemoryAccount account_;
  Settings settings_;
  test::RecordingAlert alert_;
  test::ThreadedReporter reporter_;
  // Declared last, so that it is destroyed first, while the service, the reporter and the settings
  // it was given still exist.
  MailListener listener_{account_.service(), reporter_, settings_};
};

TEST_F(MailListenerTest, AskingForTheRestOfAMailPostsOneBodyFetch) {
  const EntryId id = Mail(8);
  Listen();
  UserAsksForBody(id);
  ASSERT_TRUE(Posted(1));
  // Everything the listener was told before its end has been handled.
  listener_.Stop();
  ASSERT_EQ(reporter_.count(), 1u);
  const auto* fetch = reporter_.At<EventFetchEmailBody>(0);
  ASSERT_NE(fetch, nullptr);
  EXPECT_EQ(fetch->identity, "88");
  EXPECT_EQ(fetch->entryId, EntryIdToText(id));
  // The fetch continues after the bytes held: it starts at 8 and asks for 20 - 8 = 12.
  EXPECT_EQ(fetch->position, 8u);
  EXPECT_EQ(fetch->length, 12u);
  EXPECT_EQ(fetch->priority, kPriorityNormal);
  // The user's request bit stays set beside the listener's own mark. It is the mark that tells a
  // posted request from a new one.
  EXPECT_EQ(Status(id),
            MSGSTATUS_BODY_INCOMPLETE | MSGSTATUS_REMOTE_DOWNLOAD | MSGSTATUS_BODY_FETCH_REQUESTED);
}

TEST_F(MailListenerTest, TheBodyFetchLeavesTheAttachmentsAlone) {
  const EntryId id = Mail(8);
  // Set before Listen(), so the listener does not hear of this wish as a change. Handling the body
  // request then clears it, without an attachment fetch.
  UserSetsAttachmentWanted(id, 0, true);
  Listen();
  UserAsksForBody(id);
  ASSERT_TRUE(Posted(1));
  listener_.Stop();
  ASSERT_EQ(reporter_.count(), 1u);
  EXPECT_NE(reporter_.At<EventFetchEmailBody>(0), nullptr);
  EXPECT_EQ(AttachStatus(id, 0) & ATTACH_STATUS_DOWNLOAD_WANTED, 0);
}

TEST_F(MailListenerTest, ARequestAmongOtherChangesIsNotPosted) {
  const EntryId id = Mail(8);
  Listen();
  // Both properties go in one SetProps() call and so arrive as one change, which is marked as seen
  // but posts nothing.
  ASSERT_EQ(account_.Open(id)->SetProps(
                {PropValue::Long(PR_MSG_STATUS, Status(id) | MSGSTATUS_REMOTE_DOWNLOAD),
                 PropValue::Text(PR_SUBJECT, "renamed")}),
            S_OK);
  // The mark proves that the listener has dealt with the change. Without this wait, a count of 0
  // could just mean that it had not come to it yet.
  ASSERT_TRUE(Eventually([&] { return (Status(id) & MSGSTATUS_BODY_FETCH_REQUESTED) != 0; }));
  listener_.Stop();
  EXPECT_EQ(reporter_.count(), 0u);
}

TEST_F(MailListenerTest, AWithdrawnRequestLosesItsMark) {
  const EntryId id = Mail(8);
  Listen();
  UserAsksForBody(id);
  ASSERT_TRUE(Posted(1));
  ASSERT_EQ(account_.Open(id)->SetProps(
                {PropValue::Long(PR_MSG_STATUS, Status(id) & ~MSGSTATUS_REMOTE_DOWNLOAD)}),
            S_OK);
  // Waits until the mark is gone before asking again, as a request that still carries it would
  // count as posted already.
  ASSERT_TRUE(Eventually([&] { return Status(id) == MSGSTATUS_BODY_INCOMPLETE; }));
  UserAsksForBody(id);  // asked again: fetched again
  ASSERT_TRUE(Posted(2));
}

TEST_F(MailListenerTest, AskingForAttachmentsPostsTheFirstPieceOfEach) {
  // The body is complete with 20 of 20 bytes, so attachments alone are left to fetch. The first
  // holds 51,200 of its 120,000 bytes.
  const EntryId id = Mail(20, std::string(51200, 'a'));
  Listen();
  UserSetsAttachmentWanted(id, 0, true);
  UserSetsAttachmentWanted(id, 1, true);
  ASSERT_TRUE(Posted(2));
  listener_.Stop();
  ASSERT_EQ(reporter_.count(), 2u);
  const auto* first = reporter_.At<EventFetchEmailAttach>(0);
  const auto* second = reporter_.At<EventFetchEmailAttach>(1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->identity, "88");
  EXPECT_EQ(first->entryId, EntryIdToText(id));
  EXPECT_EQ(first->order, 2);
  EXPECT_EQ(first->position, 51200u);  // what is held already
  // A piece is at most 51,200 bytes: 120,000 - 51,200 = 68,800 are missing from the first
  // attachment and 70,000 from the second, so both fetches ask for a full piece.
  EXPECT_EQ(first->length, 51200u);
  // The total for the progress display is the whole attachment, with the part already held.
  EXPECT_EQ(first->progressTotal, 120000u);
  EXPECT_EQ(second->order, 3);
  EXPECT_EQ(second->position, 0u);
  EXPECT_EQ(second->length, 51200u);
  for (const std::int32_t number : {0, 1}) {
    EXPECT_NE(AttachStatus(id, number) & ATTACH_STATUS_FETCH_REQUESTED, 0) << number;
  }
}

TEST_F(MailListenerTest, InCompleteDownloadModeNoProgressIsShown) {
  // Has to be set before the mail is written, since in this mode the writer itself marks the
  // attachments as wanted.
  settings_.Lock()->sync.download = 3;
  Listen();  // the writer's marks are for the listener
  Mail(20);
  ASSERT_TRUE(Posted(2));  // the writer marked both attachments
  listener_.Stop();
  ASSERT_EQ(reporter_.count(), 2u);
  // The wish came from the writer and not from the user, so a total of 0 keeps the progress
  // display away.
  EXPECT_EQ(reporter_.At<EventFetchEmailAttach>(0)->progressTotal, 0u);
  EXPECT_EQ(reporter_.At<EventFetchEmailAttach>(1)->progressTotal, 0u);
}

TEST_F(MailListenerTest, AWithdrawnAttachmentRequestLosesItsMarkAndCanBeMadeAgain) {
  const EntryId id = Mail(20);
  Listen();
  UserSetsAttachmentWanted(id, 1, true);
  ASSERT_TRUE(Posted(1));
  UserSetsAttachmentWanted(id, 1, false);
  // The second wish has to wait for the listener to remove its mark, or it would look like the
  // request that was posted before.
  ASSERT_TRUE(
      Eventually([&] { return (AttachStatus(id, 1) & ATTACH_STATUS_FETCH_REQUESTED) == 0; }));
  UserSetsAttachmentWanted(id, 1, true);
  ASSERT_TRUE(Posted(2));
  EXPECT_EQ(reporter_.At<EventFetchEmailAttach>(1)->order, 3);
}

TEST_F(MailListenerTest, MailFromMeOrWithoutTheServicesNumberIsNotFetched) {
  Listen();
  auto inbox = account_.Folder(PR_CE_IPM_INBOX_ENTRYID);
  std::unique_ptr<IMessage> mine;
  ASSERT_EQ(inbox->CreateMessage(mine), S_OK);
  // This mail has a service number, a missing body and a request, so being from the user is what
  // keeps it from being fetched.
  ASSERT_EQ(
      mine->SetProps(
          {PropValue::Long(PR_MESSAGE_FLAGS, MSGFLAG_FROMME),
           PropValue::Long(PROP_SERVICE_MAIL_ID, 3), PropValue::Long(PROP_BODY_FULL_LENGTH, 100),
           PropValue::Long(PR_MSG_STATUS, MSGSTATUS_BODY_INCOMPLETE | MSGSTATUS_REMOTE_DOWNLOAD)}),
      S_OK);
  std::unique_ptr<IMessage> unnumbered;
  ASSERT_EQ(inbox->CreateMessage(unnumbered), S_OK);
  std::int32_t number = 0;
  std::unique_ptr<IAttach> attach;
  ASSERT_EQ(unnumbered->CreateAttach(number, attach), S_OK);
  // The attachment has an order, a size and a wish, but its mail carries no PROP_SERVICE_MAIL_ID.
  ASSERT_EQ(
      attach->SetProps(
          {PropValue::Long(PROP_ATTACH_ORDER, 2), PropValue::Long(PR_ATTACH_SIZE, 100),
           PropValue::Long(PROP_ATTACH_STATUS, ATTACH_STATUS_CLIENT | ATTACH_STATUS_INCOMPLETE |
                                                   ATTACH_STATUS_DOWNLOAD_WANTED)}),
      S_OK);
  // The request is marked as seen, but there is no number to fetch it by.
  ASSERT_TRUE(Eventually([&] {
    return (Prop(*attach, PROP_ATTACH_STATUS).AsLong() & ATTACH_STATUS_FETCH_REQUESTED) != 0;
  }));
  listener_.Stop();
  EXPECT_EQ(reporter_.count(), 0u);
  // The user's own mail is passed over before the marking, while the unnumbered one was marked and
  // then not posted.
  EXPECT_EQ(Prop(*mine, PR_MSG_STATUS).AsLong() & MSGSTATUS_BODY_FETCH_REQUESTED, 0);
}

// ---- downloads resumed without the user ----

// On the manual clock, for the back-off of downloads that ended unfinished.
class ResumeTest : public MailListenerTest {
 protected:
  // The listener's thread reads the clock: it ends before the clock goes.
  ~ResumeTest() override { listener_.Stop(); }

  // The pass after a login, and everything the thread was told before it,
  // handled: the thread has ended.
  void PassAfterLogin() {
    listener_.ResumeDownloads();
    listener_.Stop();
  }
  void Cut(const EntryId& id, std::int32_t order) {
    IncomingMailWriter writer(account_.service(), settings_, alert_);
    ASSERT_EQ(writer.DownloadCut(EntryIdToText(id), order), S_OK);
  }

  test::ClockScope clock_;
};

TEST_F(ResumeTest, ABodyAskedForWhileTheClientWasNotRunningIsFetchedAfterALogin) {
  const EntryId id = Mail(8);
  UserAsksForBody(id);
  Listen();
  PassAfterLogin();
  ASSERT_EQ(reporter_.count(), 1u);
  const auto* fetch = reporter_.At<EventFetchEmailBody>(0);
  ASSERT_NE(fetch, nullptr);
  EXPECT_EQ(fetch->position, 8u);
  EXPECT_EQ(fetch->length, 12u);
  EXPECT_NE(Status(id) & MSGSTATUS_BODY_FETCH_REQUESTED, 0);
}

TEST_F(ResumeTest, TheMarkOfADownloadAnEarlierRunLeftIsClearedAndItGoesOnFromTheBytesHeld) {
  const EntryId id = Mail(20, std::string(51200, 'a'));
  // The earlier run asked for the attachment and ended before it was whole.
  UserSetsAttachmentWanted(id, 0, true);
  ASSERT_EQ(Attachment(*account_.Open(id), 0)
                ->SetProps({PropValue::Long(PROP_ATTACH_STATUS,
                                            AttachStatus(id, 0) | ATTACH_STATUS_FETCH_REQUESTED)}),
            S_OK);
  Listen();
  PassAfterLogin();
  ASSERT_EQ(reporter_.count(), 1u);
  const auto* piece = reporter_.At<EventFetchEmailAttach>(0);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->order, 2);
  EXPECT_EQ(piece->position, 51200u);
  EXPECT_EQ(piece->length, 51200u);
  EXPECT_EQ(piece->progressTotal, 0u);  // nobody asked just now
  EXPECT_NE(AttachStatus(id, 0) & ATTACH_STATUS_FETCH_REQUESTED, 0);
}

TEST_F(ResumeTest, ADownloadUnderWayIsNotAskedForTwice) {
  const EntryId id = Mail(20);
  Listen();
  UserSetsAttachmentWanted(id, 1, true);
  ASSERT_TRUE(Posted(1));
  PassAfterLogin();
  EXPECT_EQ(reporter_.count(), 1u);
}

TEST_F(ResumeTest, ACutDownloadWaitsForItsRetryTimeWhichGrowsWithEachCut) {
  const EntryId id = Mail(20);
  Listen();
  UserSetsAttachmentWanted(id, 1, true);
  ASSERT_TRUE(Posted(1));
  Cut(id, 3);  // the network cut the download
  EXPECT_EQ(AttachStatus(id, 1) & ATTACH_STATUS_FETCH_REQUESTED, 0);
  PassAfterLogin();
  EXPECT_EQ(reporter_.count(), 1u);  // within the first minute

  clock_->Advance(60'000);
  Listen();
  PassAfterLogin();
  ASSERT_EQ(reporter_.count(), 2u);
  EXPECT_EQ(reporter_.At<EventFetchEmailAttach>(1)->order, 3);

  Cut(id, 3);  // the second cut waits two minutes
  clock_->Advance(60'000);
  Listen();
  PassAfterLogin();
  EXPECT_EQ(reporter_.count(), 2u);
  clock_->Advance(60'000);
  Listen();
  PassAfterLogin();
  EXPECT_EQ(reporter_.count(), 3u);
}

TEST_F(ResumeTest, AWithdrawnAndRenewedRequestDoesNotWaitForTheRetryTime) {
  const EntryId id = Mail(20);
  Listen();
  UserSetsAttachmentWanted(id, 1, true);
  ASSERT_TRUE(Posted(1));
  Cut(id, 3);
  UserSetsAttachmentWanted(id, 1, false);
  ASSERT_TRUE(Eventually(
      [&] { return Prop(*Attachment(*account_.Open(id), 1), PROP_FETCH_FAILURES).AsLong() == 0; }));
  UserSetsAttachmentWanted(id, 1, true);
  ASSERT_TRUE(Posted(2));
}

TEST(MailListenerLifeTest, WithoutAStoreTheThreadEndsWithItsLine) {
  test::TempDir dir;
  test::LogScope log(dir.path());
  MemoryMessageService service;
  Settings settings;
  test::ThreadedReporter reporter;
  {
    MailListener listener(service, reporter, settings);
    // The service has no client store, so Start() reports the failed lookup. Stop() is still
    // allowed afterwards, and the thread's closing line is written as in a normal end.
    EXPECT_EQ(listener.Start(), E_STORE_LOOKUP);
    listener.Stop();
  }
  std::string content;
  ASSERT_TRUE(ReadWholeFile(dir.File("log.txt"), content));
  EXPECT_NE(content.find("邮件处理器监听线程已退出"), std::string::npos) << content;
}

TEST(MailListenerLifeTest, StopIsIdempotentAndTheListenerCanStartAgain) {
  test::TempDir dir;
  test::LogScope log(dir.path());
  test::MemoryAccount account;
  Settings settings;
  test::ThreadedReporter reporter;
  MailListener listener(account.service(), reporter, settings);
  ASSERT_EQ(listener.Start(), S_OK);
  // A second start while running succeeds but adds no thread. The count of closing lines below
  // would show one.
  EXPECT_EQ(listener.Start(), S_OK);
  listener.Stop();
  listener.Stop();
  ASSERT_EQ(listener.Start(), S_OK);
  listener.Stop();
  std::string content;
  ASSERT_TRUE(ReadWholeFile(dir.File("log.txt"), content));
  std::size_t lines = 0;
  for (auto at = content.find("邮件处理器监听线程已退出"); at != std::string::npos;
       at = content.find("邮件处理器监听线程已退出", at + 1)) {
    ++lines;
  }
  // One line for each of the two runs: neither the repeated Start() nor the repeated Stop() leaves
  // one of its own.
  EXPECT_EQ(lines, 2u);
}

}  // namespace
}  // namespace orv
