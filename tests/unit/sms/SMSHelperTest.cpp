#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sms/SMSHelper.h"
#include "sms/SmsDigest.h"
#include "sms/SmsTime.h"
#include "tests/unit/sms/SmsStoreFixture.h"

namespace orv {
namespace {

class SMSHelperTest : public test::SmsStoreFixture {
 protected:
  std::vector<std::string> Digests() {
    SMSHelper helper(service_, kBias);
    std::vector<std::string> digests;
    EXPECT_EQ(helper.OpenSmsStore(), S_OK);
    EXPECT_EQ(helper.CollectDigests(digests), S_OK);
    return digests;
  }
};

TEST_F(SMSHelperTest, BackupListsEachFolderInOrderWithItsMessages) {
  const FileTime delivered = FileTimeFromUnixMs(1'222'830'245'000);
  Store({PR_IPM_SENTMAIL_ENTRYID, "", "明天见", "", {" 10086 ", "13900000000"}, delivered});
  Store({PR_CE_IPM_INBOX_ENTRYID, "\"张三\" <13800138000>", "你好", "", {}, 0});
  Store({PR_CE_IPM_DRAFTS_ENTRYID, "", "", "", {"10010"}, 0});
  Store({PR_IPM_WASTEBASKET_ENTRYID, "10086", "", "from the body", {}, 0});

  const auto folders = Backup();

  ASSERT_EQ(folders.size(), 4u);
  EXPECT_EQ(folders[0].name, "draft");
  EXPECT_EQ(folders[1].name, "in");
  EXPECT_EQ(folders[2].name, "sent");
  EXPECT_EQ(folders[3].name, "recycle");
  // No text at all: one space, digested as an empty body.
  EXPECT_EQ(folders[0].messages.at(0),
            (SmsRecord{"", "", "10010", SmsDigest("", "", SmsTextSource::kBody), " "}));
  // The bare number from angle brackets.
  EXPECT_EQ(folders[1].messages.at(0).from, "13800138000");
  EXPECT_EQ(folders[1].messages.at(0).md5,
            SmsDigest("13800138000", "你好", SmsTextSource::kSubject));
  EXPECT_EQ(folders[2].messages.at(0),
            (SmsRecord{FormatSmsTime(delivered, kBias), "", "10086,13900000000",
                       SmsDigest("", "明天见", SmsTextSource::kSubject), "明天见"}));
  EXPECT_EQ(folders[3].messages.at(0).content, "from the body");
  EXPECT_EQ(folders[3].messages.at(0).md5,
            SmsDigest("10086", "from the body", SmsTextSource::kBody));
  EXPECT_EQ(Digests().size(), 4u);
}

TEST_F(SMSHelperTest, BackedUpMessagesAreLeftOutAndTheSameTextTwiceIsOneDigest) {
  Store({PR_CE_IPM_INBOX_ENTRYID, "10086", "余额不足", "", {}, 0});
  Store({PR_IPM_WASTEBASKET_ENTRYID, "10086", "余额不足", "", {}, 0});
  Store({PR_IPM_OUTBOX_ENTRYID, "", "待发", "", {"10010"}, 0});

  const auto digests = Digests();
  ASSERT_EQ(digests.size(), 3u);
  EXPECT_EQ(digests[0], digests[2]);  // the Inbox and Deleted Items

  SmsBackupList confirmed;
  confirmed.Append(digests[0]);
  const auto folders = Backup(confirmed);
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0].name, "out");

  for (const std::string& digest : digests) confirmed.Append(digest);
  EXPECT_TRUE(Backup(confirmed).empty());
}

TEST_F(SMSHelperTest, RestoreWritesIntoTheNamedFolderOrASubfolderOfTheInbox) {
  const std::vector<SmsRecord> records = {
      {FormatSmsTime(FileTimeFromUnixMs(1'222'830'245'000), kBias), "13800138000", "",
       SmsDigest("13800138000", "回家\n吃饭", SmsTextSource::kSubject), "回家\n吃饭"},
      {"", "", "10086, 10010", SmsDigest("", std::string(3000, 'x'), SmsTextSource::kSubject),
       std::string(3000, 'x')},
  };
  {
    SMSHelper helper(service_, kBias);
    ASSERT_EQ(helper.OpenSmsStore(), S_OK);
    ASSERT_EQ(helper.RestoreFolder("sent", {records[1]}), S_OK);
    ASSERT_EQ(helper.RestoreFolder("家人", {records[0]}), S_OK);
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("mail/SMS/.家人/cur")));

  const auto folders = Backup();
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0].name, "in");
  EXPECT_EQ(folders[0].messages, std::vector<SmsRecord>{records[0]});
  EXPECT_EQ(folders[1].name, "sent");
  EXPECT_EQ(folders[1].messages.at(0).to, "10086,10010");
  EXPECT_EQ(folders[1].messages.at(0).content, records[1].content);
  EXPECT_EQ(folders[1].messages.at(0).md5, records[1].md5);
}

TEST_F(SMSHelperTest, WithoutTheStoreOrItsFolderNothingIsOpened) {
  test::TempDir empty;
  MaildirMessageService none(empty.File("mail/"));
  SMSHelper missing(none, kBias);
  EXPECT_EQ(missing.OpenSmsStore(), E_FAIL);
  std::vector<std::string> digests;
  EXPECT_EQ(missing.CollectDigests(digests), E_FAIL);

  SMSHelper helper(service_, kBias);
  ASSERT_EQ(helper.OpenSmsStore(), S_OK);
  EXPECT_EQ(helper.RestoreFolder("../escape", {SmsRecord{}}), E_FAIL);
}

}  // namespace
}  // namespace orv
