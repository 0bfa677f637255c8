// Old mail goes by "clean_time" every two days or so; the purge of a reset
// empties every standard folder; the Inbox's RSS subfolder is never touched.
#include <gtest/gtest.h>

#include "base/Log.h"
#include "config/SettingsFiles.h"
#include "mailstore/ClientStore.h"
#include "mailstore/MailCleanup.h"
#include "platform/AtomicFile.h"
#include "store/memory/MemoryService.h"
#include "tests/support/ClockScope.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"
#include "tests/unit/store/StoreTestSupport.h"

namespace orv {
namespace {

using test::MessageIds;
using test::OpenRole;

constexpr std::int64_t kMinute = 60'000;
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

  // A message in `folder` dated `ageMs` ago (in the future when negative),
  // or without a delivery time.
  EntryId Mail(std::unique_ptr<IMapiFolder> folder, std::int64_t ageMs, bool dated = true) {
    std::unique_ptr<IMessage> message;
    EXPECT_EQ(folder->CreateMessage(message), S_OK);
    if (dated) {
      const FileTime at = clock_->UtcNow() - static_cast<FileTime>(ageMs * 10'000);
      EXPECT_EQ(message->SetProps({PropValue::Time(PR_MESSAGE_DELIVERY_TIME, at)}), S_OK);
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
  test::LogScope log_{dir_.path()};
  MemoryMessageService service_;
  std::unique_ptr<IMsgStore> store_;
  EntryId rss_;
};

TEST_F(MailCleanupTest, MapsCleanTimeToDays) {
  const std::pair<std::int32_t, int> cases[] = {{1, 1},  {2, 3},  {3, 7},  {4, 30},
                                                {5, 99}, {0, 99}, {6, 99}, {-1, 99}};
  for (const auto& [cleanTime, days] : cases) EXPECT_EQ(CleanupDays(cleanTime), days) << cleanTime;
}

TEST_F(MailCleanupTest, ThePurgeEmptiesEveryStandardFolderButLeavesRss) {
  const PropTag roles[] = {PR_CE_IPM_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID, PR_CE_IPM_INBOX_ENTRYID,
                           PR_IPM_WASTEBASKET_ENTRYID, PR_IPM_SENTMAIL_ENTRYID};
  for (const PropTag role : roles) {
    Mail(role, kMinute);
    Mail(role, 0, false);
  }
  const EntryId news = Mail(Rss(), 400 * kDay);
  ASSERT_EQ(CleanClientStore(*store_, -1), S_OK);
  for (const PropTag role : roles) EXPECT_EQ(Count(role), 0u) << std::hex << role;
  EXPECT_EQ(MessageIds(*Rss()), std::vector<EntryId>{news});
}

TEST_F(MailCleanupTest, CleaningByAgeKeepsTheDaysItShouldAndLeavesUnsentMail) {
  const EntryId edge = Mail(PR_CE_IPM_INBOX_ENTRYID, 99 * kDay);
  Mail(PR_IPM_SENTMAIL_ENTRYID, 99 * kDay + kMinute);
  const EntryId undated = Mail(PR_IPM_WASTEBASKET_ENTRYID, 0, false);
  const EntryId future = Mail(PR_CE_IPM_INBOX_ENTRYID, -kDay);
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
  ASSERT_TRUE(service_.RemoveRoleFolder(kClientStoreName, PR_IPM_SENTMAIL_ENTRYID));
  ASSERT_EQ(CleanClientStore(*store_, 1), S_OK);
  EXPECT_EQ(Count(PR_CE_IPM_INBOX_ENTRYID), 0u);
  EXPECT_NE(Log().find("A mail folder could not be opened for cleaning: Sent"), std::string::npos);
}

class CleanOldMailIfDueTest : public MailCleanupTest {
 protected:
  CleanOldMailIfDueTest() {
    auto s = settings_.Lock();
    s->activeStatus = 1;
  }
  void SetNow(std::uint32_t high, std::uint32_t low) {
    clock_->SetUtc((static_cast<FileTime>(high) << 32) | low);
  }
  FileTime LastCleanup() {
    auto s = settings_.Lock();
    return s->lastCleanupTime;
  }
  FileTime SavedLastCleanup() {
    SettingsData read;
    EXPECT_TRUE(LoadLocal(dir_.path(), read));
    return read.lastCleanupTime;
  }
  void Tick() { CleanOldMailIfDue(service_, settings_, dir_.path()); }

  Settings settings_;
};

TEST_F(CleanOldMailIfDueTest, TheFirstTickCleansAndTheNextAfterAboutTwoDays) {
  SetNow(30'000'000, 5);
  Mail(PR_CE_IPM_INBOX_ENTRYID, 8 * kDay);  // older than clean_time 3 (a week)
  Tick();
  EXPECT_EQ(Count(PR_CE_IPM_INBOX_ENTRYID), 0u);
  EXPECT_EQ(LastCleanup(), clock_->UtcNow());
  EXPECT_EQ(SavedLastCleanup(), clock_->UtcNow());
  EXPECT_NE(Log().find("旧邮件天数3"), std::string::npos);

  const FileTime first = clock_->UtcNow();
  SetNow(30'000'402, 0xFFFFFFFF);  // 402 high-word units: one day by the formula
  Mail(PR_CE_IPM_INBOX_ENTRYID, 8 * kDay);
  Tick();
  EXPECT_EQ(Count(PR_CE_IPM_INBOX_ENTRYID), 1u);
  EXPECT_EQ(LastCleanup(), first);
  SetNow(30'000'403, 0);  // 403: two days
  Tick();
  EXPECT_EQ(Count(PR_CE_IPM_INBOX_ENTRYID), 0u);
  EXPECT_EQ(SavedLastCleanup(), clock_->UtcNow());
}

TEST_F(CleanOldMailIfDueTest, NothingHappensUnlessTheAccountIsActive) {
  {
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
  EXPECT_EQ(LastCleanup(), 0u);
  service_.SetLogonResult(S_OK);
  Tick();
  EXPECT_EQ(LastCleanup(), clock_->UtcNow());
}

}  // namespace
}  // namespace orv
