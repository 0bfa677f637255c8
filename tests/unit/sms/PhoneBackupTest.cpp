#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "sms/PhoneBackupFile.h"
#include "sms/PhoneBackupTransfer.h"
#include "sms/SMSHelper.h"
#include "sms/SmsDigest.h"
#include "sms/SmsTime.h"
#include "tests/unit/sms/SmsStoreFixture.h"

namespace orv {
namespace {

constexpr std::int64_t kDate = 1'222'830'245'000;

class PhoneBackupTest : public test::SmsStoreFixture {
 protected:
  std::string Write(const std::string& content) {
    const std::string path = dir_.File("sms-backup.xml");
    std::ofstream(path) << content;
    return path;
  }
};

constexpr char kBackup[] =
    "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n"
    "<smses count=\"5\">"
    "<sms protocol=\"0\" address=\"10086\" date=\"1222830245000\" type=\"1\" subject=\"null\" "
    "body=\"余额&#10;不足\" read=\"1\" status=\"-1\" contact_name=\"(Unknown)\" />"
    "<sms address=\"13800138000\" date=\"1222830245000\" type=\"2\" body=\"好的\" read=\"1\" />"
    "<sms address=\"13900000000\" type=\"3\" body=\"草稿\" />"
    "<sms address=\"13700000000\" type=\"5\" body=\"没发出去\" />"
    "<sms address=\"10010\" date=\"0\" type=\"9\" body=\"\" />"
    "</smses>";

TEST_F(PhoneBackupTest, TypesGoToTheirFoldersAndASecondImportAddsNothing) {
  const std::string path = Write(kBackup);
  std::size_t added = 0;
  ASSERT_EQ(ImportPhoneBackup(service_, path, kBias, added), S_OK);
  EXPECT_EQ(added, 5u);

  const auto folders = Backup();
  ASSERT_EQ(folders.size(), 4u);
  EXPECT_EQ(folders[0].name, "draft");
  EXPECT_EQ(folders[0].messages.at(0).to, "13900000000");
  EXPECT_EQ(folders[1].name, "in");
  ASSERT_EQ(folders[1].messages.size(), 2u);
  EXPECT_EQ(folders[1].messages[0],
            (SmsRecord{FormatSmsTime(FileTimeFromUnixMs(kDate), kBias), "10086", "",
                       SmsDigest("10086", "余额\n不足", SmsTextSource::kSubject), "余额\n不足"}));
  EXPECT_EQ(folders[1].messages[1].content, " ");
  EXPECT_EQ(folders[2].name, "out");
  EXPECT_EQ(folders[2].messages.at(0).content, "没发出去");
  EXPECT_EQ(folders[3].name, "sent");
  EXPECT_EQ(folders[3].messages.at(0).to, "13800138000");

  ASSERT_EQ(ImportPhoneBackup(service_, path, kBias, added), S_OK);
  EXPECT_EQ(added, 0u);
  std::size_t messages = 0;
  for (const auto& folder : Backup()) messages += folder.messages.size();
  EXPECT_EQ(messages, 5u);
}

TEST_F(PhoneBackupTest, ExportWritesWhatAnImportReadsBack) {
  std::size_t count = 0;
  ASSERT_EQ(ImportPhoneBackup(service_, Write(kBackup), kBias, count), S_OK);
  const std::string exported = dir_.File("exported.xml");
  ASSERT_EQ(ExportPhoneBackup(service_, exported, kBias, count), S_OK);
  EXPECT_EQ(count, 5u);

  std::vector<SmsFolderRecords> back;
  ASSERT_EQ(ReadPhoneBackup(exported, kBias, back), S_OK);
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[1].name, "in");
  EXPECT_EQ(back[1].messages.at(0).content, "余额\n不足");
  EXPECT_EQ(back[1].messages.at(0).time, FormatSmsTime(FileTimeFromUnixMs(kDate), kBias));
  EXPECT_EQ(back[3].messages.at(0).to, "13800138000");
}

TEST_F(PhoneBackupTest, FileThatIsNotABackupAddsNothing) {
  std::size_t added = 7;
  for (const char* content : {"", "<smses><sms", "<html/>"}) {
    EXPECT_EQ(ImportPhoneBackup(service_, Write(content), kBias, added), E_FAIL) << content;
    EXPECT_EQ(added, 0u);
  }
  EXPECT_EQ(ImportPhoneBackup(service_, dir_.File("missing.xml"), kBias, added), E_FAIL);
  EXPECT_TRUE(Backup().empty());
}

}  // namespace
}  // namespace orv
