#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "mailstore/MailTime.h"
#include "platform/Time.h"
#include "sms/SmsBackupList.h"
#include "sms/SmsDigest.h"
#include "sms/SmsTime.h"
#include "tests/support/TempDir.h"

namespace orv {
namespace {

TEST(SmsDigestTest, DigestsSenderAndTextWithTheSubjectsZeroByte) {
  struct Case {
    const char* sender;
    const char* text;
    SmsTextSource source;
    const char* digest;
  };
  const Case cases[] = {
      {"13800138000", "你好", SmsTextSource::kSubject, "2b9e6b116b1fd9fa2081eed72746a1bd"},
      {"13800138000", "你好", SmsTextSource::kBody, "32fa51e0243a187dcea452dddf97e58a"},
      {"10086", "", SmsTextSource::kBody, "6412121cbb2dc2cb9e460cfee7046be2"},
      {"", "hello", SmsTextSource::kSubject, "335ff91495180428cd62decb5b5e4cb8"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SmsDigest(c.sender, c.text, c.source), c.digest) << c.sender << " " << c.text;
  }
}

TEST(SmsTimeTest, WritesTheInstantWithTheZoneInWholeHours) {
  SystemTime when;
  when.year = 2008;
  when.month = 10;
  when.day = 1;
  when.hour = 3;
  when.minute = 4;
  when.second = 5;
  const FileTime utc = FileTimeFromSystemTime(when);
  struct Case {
    int bias;
    const char* text;
  };
  const Case cases[] = {
      {-480, "Tue,30 Sep 2008 19:04:05 -0800"},
      {300, "Wed,1 Oct 2008 08:04:05 +0500"},
      {0, "Wed,1 Oct 2008 03:04:05 +0000"},
      {-330, "Tue,30 Sep 2008 22:04:05 -0500"},
  };
  for (const Case& c : cases) {
    const std::string text = FormatSmsTime(utc, c.bias);
    EXPECT_EQ(text, c.text) << c.bias;
    FileTime back = 0;
    ASSERT_TRUE(ParseMailTime(text, back)) << text;
    EXPECT_EQ(back, utc) << text;
  }
}

class SmsBackupListTest : public ::testing::Test {
 protected:
  test::TempDir dir_;
  std::string path_ = SmsBackupList::PathIn(dir_.path());
};

TEST_F(SmsBackupListTest, SavedDigestsComeBackInOrder) {
  SmsBackupList list;
  for (const char* digest : {"bb", "aa", "cc"}) list.Append(digest);
  ASSERT_EQ(list.Save(path_), S_OK);
  std::string content;
  std::getline(std::ifstream(path_), content, '\0');
  EXPECT_NE(content.find("<sms>\n    <md5>bb</md5>\n    <md5>aa</md5>"), std::string::npos)
      << content;

  SmsBackupList loaded;
  loaded.Load(path_);
  EXPECT_EQ(loaded.digests(), (std::vector<std::string>{"bb", "aa", "cc"}));
  EXPECT_TRUE(loaded.Contains("aa"));
  EXPECT_FALSE(loaded.Contains("dd"));
}

TEST_F(SmsBackupListTest, MissingOrBrokenFileGivesAnEmptyList) {
  for (const char* content : {"", "<sms><md5>aa</md5>", "<other><md5>aa</md5></other>"}) {
    SmsBackupList list;
    list.Append("zz");
    if (*content != '\0') std::ofstream(path_) << content;
    list.Load(path_);
    EXPECT_TRUE(list.digests().empty()) << content;
    EXPECT_FALSE(list.Contains("zz")) << content;
  }
}

TEST_F(SmsBackupListTest, KeepOnlyKeepsTheDigestsStillPresentInOrder) {
  SmsBackupList list;
  for (const char* digest : {"aa", "bb", "cc", "dd"}) list.Append(digest);
  list.KeepOnly({"dd", "bb", "ee"});
  EXPECT_EQ(list.digests(), (std::vector<std::string>{"bb", "dd"}));
  EXPECT_FALSE(list.Contains("aa"));
  EXPECT_TRUE(list.Contains("dd"));
}

}  // namespace
}  // namespace orv
