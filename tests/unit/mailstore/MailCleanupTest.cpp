// Old mail goes by "clean_time" every two days or so, counted from the time
// the client stored it, and only mail the client stored goes; the purge of
// a reset empties every standard folder; the Inbox's RSS subfolder is never
// touched.
#include <gtest/gtest.h>

#include "base/Log.h"
#include "config/SettingsFiles.h"
#include "mailstore/ClientStore.h"
#include "mailstore/IncomingMailWriter.h"
#include "mailstore/MailCleanup.h"
#include "mailstore/MailTime.h"
#include "mailstore/OutgoingMailReader.h"
#include "platform/AtomicFile.h"
#include "store/memory/MemoryService.h"
#include "tests/support/ClockScope.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"
#include "tests/unit/mailstore/MailTestSupport.h"
#include "tests/unit/store/StoreTestSupport.h"
#include "tests/unit/store/maildir/MaildirFixture.h"

namespace orv {
namespace {

using test::MessageIds;
using test::OpenRole;

constexpr std::int64_t kMinute = 60'000;
// Ages in these tests are in milliseconds, so a day is 1440 * 60,000 = 86,400,000.
constexpr std::int64_t kDay = 1440 * kMinute;

class MailCleanupTest : public ::testing::Test {
 protected:
  MailCleanupTest() {
    EXPECT_EQ(service_.ProvisionStore(kClientStoreName), S_OK);
    std::unique_ptr<IMsgSession> session;
    EXPECT_EQ(OpenMessagingSession(service_, session), S_OK);
    EXPECT_EQ(FindClientStore(*session, store_), S_OK);
    std::unique_ptr<IMapiFolder> rss;
    EXPECT_EQ(OpenRole(*store_, PR_CE_IPM_INBOX_ENTRYID)->CreateFolder("RSS", rss), S_OK);
    rss_ = test::IdOf(*rss);
  }

  // A message in `folder` that the client stored `ageMs` ago (in the future
  // when negative), or one without a time of storing. Its Date is always
  // today's: cleaning goes by the time of storing alone.
  EntryId Mail(std::unique_ptr<IMapiFolder> folder, std::int64_t ageMs, bool dated = true) {
    std::unique_ptr<IMessage> message;
    EXPECT_EQ(folder->CreateMessage(message), S_OK);
    EXPECT_EQ(message->SetProps({PropValue::Time(PR_MESSAGE_DELIVERY_TIME, clock_->UtcNow())}),
              S_OK);
    if (dated) {
      const FileTime at = clock_->UtcNow() - static_cast<FileTime>(ageMs * 10'000);
      EXPECT_EQ(message->SetProps({PropValue::Time(PROP_STORED_TIME, at)}), S_OK);
    }
    EXPECT_EQ(message->SaveChanges(), S_OK);
    return test::IdOf(*message);
  }
  EntryId Mail(PropTag role, std::int64_t ageMs, bool dated = true) {
    return Mail(OpenRole(*store_, role), ageMs, dated);
  }
  std::unique_ptr<IMapiFolder> Rss() {
    std::unique_ptr<IMapiFolder> folder;
    EXPECT_EQ(store_->OpenFolder(rss_, folder), S_OK);
    return folder;
  }
  std::size_t Count(PropTag role) { return MessageIds(*OpenRole(*store_, role)).size(); }
  std::string Log() {
    std::string content;
    (void)ReadWholeFile(dir_.File("log.txt"), content);  // a file not written yet is empty
    return content;
  }

  test::ClockScope clock_;
  test::TempDir dir_;
  // The log is opened in the temporary directory, so dir_ has to be declared before it. In the
  // same way store_ follows service_, so that it is released first.
  test::LogScope log_{dir_.path()};
  MemoryMessageService service_;
  std::unique_ptr<IMsgStore> store_;
  EntryId rss_;
};

TEST_F(MailCleanupTest, MapsCleanTimeToDays) {
  // The values 1 to 5 have their own number of days. Whatever lies outside them, on either side,
  // gets the longest time, 99 days, and not the shortest.
  const std::pair<std::int32_t, int> cases[] = {{1, 1},  {2, 3},  {3, 7},  {4, 30},
                                                {5, 99}, {0, 99}, {6, 99}, {-1, 99}};
  for (const auto& [cleanTime, days] : cases) EXPECT_EQ(CleanupDays(cleanTime), days) << cleanTime;
}

TEST_F(MailCleanupTest, ThePurgeEmptiesEveryStandardFolderButLeavesRss) {
  const PropTag roles[] = {PR_CE_IPM_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID, PR_CE_IPM_INBOX_ENTRYID,
                           PR_IPM_WASTEBASKET_ENTRYID, PR_IPM_SENTMAIL_ENTRYID};
  for (const PropTag role : roles) {
    Mail(role, kMinute);
    // The undated message shows that the purge does not depend on a delivery time, which cleaning
    // by age needs before it deletes.
    Mail(role, 0, false);
  }
  const EntryId news = Mail(Rss(), 400 * kDay);
  // Here -1 is a number of days and asks for the purge. It can't be reached through clean_time,
  // because CleanupDays(-1) gives 99.
  ASSERT_EQ(CleanClientStore(*store_, -1), S_OK);
  for (const PropTag role : roles) EXPECT_EQ(Count(role), 0u) << std::hex << role;
  EXPECT_EQ(MessageIds(*Rss()), std::vector<EntryId>{news});
}

TEST_F(MailCleanupTest, CleaningByAgeKeepsTheDaysItShouldAndLeavesUnsentMail) {
  // Exactly 99 days is still kept, and one minute more, as in the Sent message below, is too old.
  // The limit has to be passed, not just reached.
  const EntryId edge = Mail(PR_CE_IPM_INBOX_ENTRYID, 99 * kDay);
  Mail(PR_IPM_SENTMAIL_ENTRYID, 99 * kDay + kMinute);
  // Mail without a date has no age to compare, so it stays, even among the deleted items.
  const EntryId undated = Mail(PR_IPM_WASTEBASKET_ENTRYID, 0, false);
  const EntryId future = Mail(PR_CE_IPM_INBOX_ENTRYID, -kDay);
  // Drafts and the Outbox hold mail that has not been sent. At 400 days these two are far over the
  // limit and still have to survive, unlike in the purge.
  Mail(PR_CE_IPM_DRAFTS_ENTRYID, 400 * kDay);
  Mail(PR_IPM_OUTBOX_ENTRYID, 400 * kDay);
  Mail(Rss(), 400 * kDay);
  ASSERT_EQ(CleanClientStore(*store_, CleanupDays(5)), S_OK);
  EXPECT_EQ(MessageIds(*OpenRole(*store_, PR_CE_IPM_INBOX_ENTRYID)),
            (std::vector<EntryId>{edge, future}));
  EXPECT_EQ(Count(PR_IPM_SENTMAIL_ENTRYID), 0u);
  EXPECT_EQ(MessageIds(*OpenRole(*store_, PR_IPM_WASTEBASKET_ENTRYID)),
            std::vector<EntryId>{undated});
  EXPECT_EQ(Count(PR_CE_IPM_DRAFTS_ENTRYID), 1u);
  EXPECT_EQ(Count(PR_IPM_OUTBOX_ENTRYID), 1u);
  EXPECT_EQ(MessageIds(*Rss()).size(), 1u);
}

// A damaged or hand-edited value must not empty the Inbox: it keeps mail
// for 99 days, as "keep for ever" does, and says so in the log.
TEST_F(MailCleanupTest, ACleanTimeOutsideTheListKeepsMailForNinetyNineDays) {
  // Two minutes old: this mail would be lost if the bad value were taken as a purge or as a very
  // short time.
  const EntryId recent = Mail(PR_CE_IPM_INBOX_ENTRYID, 2 * kMinute);
  const EntryId edge = Mail(PR_CE_IPM_INBOX_ENTRYID, 99 * kDay);
  Mail(PR_CE_IPM_INBOX_ENTRYID, 99 * kDay + kMinute);
  ASSERT_EQ(CleanClientStore(*store_, CleanupDays(9)), S_OK);
  EXPECT_EQ(MessageIds(*OpenRole(*store_, PR_CE_IPM_INBOX_ENTRYID)),
            (std::vector<EntryId>{recent, edge}));
  EXPECT_NE(Log().find("clean_time is not one of 1-5, so mail is kept for 99 days: 9"),
            std::string::npos);
}

TEST_F(MailCleanupTest, AFolderThatCannotBeOpenedIsSkippedWithALogLine) {
  Mail(PR_CE_IPM_INBOX_ENTRYID, 10 * kDay);
  // With the Sent folder gone, cleaning still returns S_OK and goes on with the others: the Inbox
  // mail of 10 days is over the limit of 1 day and is deleted.
  ASSERT_TRUE(service_.RemoveRoleFolder(kClientStoreName, PR_IPM_SENTMAIL_ENTRYID));
  ASSERT_EQ(CleanClientStore(*store_, 1), S_OK);
  EXPECT_EQ(Count(PR_CE_IPM_INBOX_ENTRYID), 0u);
  EXPECT_NE(Log().find("A mail folder could not be opened for cleaning: Sent"), std::string::npos);
}

// Adds the settings and the periodic entry point, Tick(). The account is made active here because
// an inactive one is not cleaned at all.
class CleanOldMailIfDueTest : public MailCleanupTest {
 protected:
  CleanOldMailIfDueTest() {
    auto s = settings_.Lock();
    s->activeStatus = 1;
  }
  void SetNow(std::uint32_t high, std::uint32_t low) {
    // One unit of the high word is 2^32 * 100 ns, about 429.5 seconds. The tests set both words to
    // show that the low one plays no part in the waiting time.
    clock_->SetUtc((static_cast<FileTime>(high) << 32) | low);
  }
  FileTime LastCleanup() {
    auto s = settings_.Lock();
    return s->lastCleanupTime;
  }
  FileTime SavedLastCleanup() {
    SettingsData read;
    // Reads the settings back from disk, so it checks what a restart would find, while
    // LastCleanup() checks the copy in memory.
    EXPECT_TRUE(LoadLocal(dir_.path(), read));
    return read.lastCleanupTime;
  }
  void Tick() { CleanOldMailIfDue(service_, settings_, dir_.path()); }

  Settings settings_;
};

TEST_F(CleanOldMailIfDueTest, TheFirstTickCleansAndTheNextAfterAboutTwoDays) {
  // The clock is set before Mail(), because the age of a message is counted back from the clock's
  // time at that moment.
  SetNow(30'000'000, 5);
  Mail(PR_CE_IPM_INBOX_ENTRYID, 8 * kDay);  // older than clean_time 3 (a week)
  Tick();
  EXPECT_EQ(Count(PR_CE_IPM_INBOX_ENTRYID), 0u);
  EXPECT_EQ(LastCleanup(), clock_->UtcNow());
  EXPECT_EQ(SavedLastCleanup(), clock_->UtcNow());
  // The number in the log line is the clean_time value, 3, and not the 7 days it stands for.
  EXPECT_NE(Log().find("旧邮件天数3"), std::string::npos);

  const FileTime first = clock_->UtcNow();
  // With the low words, nearly 403 units have passed since the first run, yet the high words
  // differ by 402 and nothing is due.
  SetNow(30'000'402, 0xFFFFFFFF);  // 402 high-word units: one day by the formula
  Mail(PR_CE_IPM_INBOX_ENTRYID, 8 * kDay);
  Tick();
  EXPECT_EQ(Count(PR_CE_IPM_INBOX_ENTRYID), 1u);
  // A tick that is not due leaves the stored time alone. If it moved the time, frequent ticks
  // would put the next cleaning off without end.
  EXPECT_EQ(LastCleanup(), first);
  // The low word is now 0, below the 5 of the first run, so a little less than 403 full units have
  // passed. The high words differ by 403, and that decides.
  SetNow(30'000'403, 0);  // 403: two days
  Tick();
  EXPECT_EQ(Count(PR_CE_IPM_INBOX_ENTRYID), 0u);
  EXPECT_EQ(SavedLastCleanup(), clock_->UtcNow());
}

TEST_F(CleanOldMailIfDueTest, NothingHappensUnlessTheAccountIsActive) {
  {
    // The block ends the hold on the settings before Tick(), which works with the same object.
    auto s = settings_.Lock();
    s->activeStatus = 0;
  }
  SetNow(30'000'000, 0);
  Mail(PR_CE_IPM_INBOX_ENTRYID, 8 * kDay);
  Tick();
  EXPECT_EQ(Count(PR_CE_IPM_INBOX_ENTRYID), 1u);
  EXPECT_EQ(LastCleanup(), 0u);
  EXPECT_EQ(Log().find("旧邮件天数"), std::string::npos);
}

TEST_F(CleanOldMailIfDueTest, WithoutTheStoreTheTimeIsNotStoredAndTheNextTickTriesAgain) {
  SetNow(30'000'000, 0);
  service_.SetLogonResult(E_FAIL);
  Tick();
  // The time stays 0 after a failed logon, which keeps the cleaning due. Storing it here would
  // cost two days of waiting.
  EXPECT_EQ(LastCleanup(), 0u);
  service_.SetLogonResult(S_OK);
  Tick();
  EXPECT_EQ(LastCleanup(), clock_->UtcNow());
}

// On the Maildir store, as the client runs: received mail through the
// writer, sent mail through the reader, and files that a mail program put
// into the folders itself. clean_time 3 keeps a week.
struct ClockFirst {
  test::ClockScope clock_;  // installed before the store opens
};

class MaildirCleanupTest : public ClockFirst, public test::MaildirTest {
 protected:
  MaildirCleanupTest() { settings_.Lock()->activeStatus = 1; }

  // A mail received now whose Date is `dateAgeMs` before now.
  void Receive(std::int64_t dateAgeMs, std::int32_t identity) {
    IncomingMailWriter writer(*service_, settings_, alert_);
    IncomingMail mail;
    mail.hasHead = true;
    mail.identity = identity;
    mail.time = FormatMailTime(clock_->UtcNow() - static_cast<FileTime>(dateAgeMs * 10'000), 0);
    mail.subject = "s";
    mail.from = "a@example.com";
    ASSERT_EQ(writer.WriteNewMail(mail, false), S_OK);
  }
  // The first tick after installation ("last_sp" 0): the cleaning is due.
  void FirstTick() {
    settings_.Lock()->lastCleanupTime = 0;
    CleanOldMailIfDue(*service_, settings_, dir_.path());
  }
  std::size_t Count(PropTag role) { return test::MessageIds(*Folder(role)).size(); }

  Settings settings_;
  test::RecordingAlert alert_;
};

TEST_F(MaildirCleanupTest, AMailReceivedNowButDatedTenDaysAgoSurvivesTheFirstTick) {
  Receive(10 * kDay, 41);
  FirstTick();
  EXPECT_EQ(Count(PR_CE_IPM_INBOX_ENTRYID), 1u);
  EXPECT_EQ(AllFiles("").size(), 1u);
}

TEST_F(MaildirCleanupTest, FilesThatAnotherProgramPutIntoTheFoldersAreNeverDeleted) {
  const std::string old =
      "Date: Wed, 1 Jan 2020 10:00:00 +0000\r\nFrom: me@example.com\r\n"
      "Subject: kept by hand\r\n\r\nmine\r\n";
  Deliver("", "1577872800.M1P1.host:2,S", old, "cur");
  Deliver(".Trash", "1577872800.M2P1.host:2,S", old, "cur");
  Deliver(".Sent", "1577872800.M3P1.host", old);
  clock_->Advance(400 * kDay);
  FirstTick();
  EXPECT_EQ(Files("", "cur"), std::vector<std::string>{"1577872800.M1P1.host:2,S"});
  EXPECT_EQ(Files(".Trash", "cur"), std::vector<std::string>{"1577872800.M2P1.host:2,S"});
  EXPECT_EQ(Files(".Sent", "new"), std::vector<std::string>{"1577872800.M3P1.host"});
}

TEST_F(MaildirCleanupTest, MailTheClientStoredIsDeletedAWeekAfterItWasStored) {
  Receive(0, 42);
  // Sent by the client and kept in Sent: its age counts from the send.
  Deliver(".Outbox", "1767225600.M4P1.host", "To: b@example.com\r\nSubject: t\r\n\r\nx\r\n");
  OutgoingMailReader reader(*service_);
  const std::vector<EntryId> outbox = test::MessageIds(*Folder(PR_IPM_OUTBOX_ENTRYID));
  ASSERT_EQ(outbox.size(), 1u);
  MailAccount account;
  account.displayName = "李雷";
  account.address = "lilei@163.com";
  ASSERT_EQ(reader.MarkMailSent(EntryIdToText(outbox[0]), account, true), S_OK);
  ASSERT_EQ(Count(PR_IPM_SENTMAIL_ENTRYID), 1u);

  clock_->Advance(7 * kDay);
  FirstTick();
  EXPECT_EQ(Count(PR_CE_IPM_INBOX_ENTRYID), 1u);
  EXPECT_EQ(Count(PR_IPM_SENTMAIL_ENTRYID), 1u);
  clock_->Advance(kMinute);
  FirstTick();
  EXPECT_EQ(Count(PR_CE_IPM_INBOX_ENTRYID), 0u);
  EXPECT_EQ(Count(PR_IPM_SENTMAIL_ENTRYID), 0u);
  EXPECT_TRUE(AllFiles("").empty());
  EXPECT_TRUE(AllFiles(".Sent").empty());
}

}  // namespace
}  // namespace orv
