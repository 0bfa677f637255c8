// The SMS backups against the service, driven by the client's operations
// over a Maildir SMS store.
#include <gtest/gtest.h>

#include <filesystem>

#include "FamilyFixture.h"
#include "events/Events.h"
#include "service/base/ServiceCodes.h"
#include "service/families/SmsFamily.h"
#include "sms/SMSHelper.h"
#include "sms/SmsDigest.h"
#include "sms/SmsStore.h"
#include "store/maildir/MaildirService.h"

namespace orv::service::test {
namespace {

SmsRecord Sms(const std::string& from, const std::string& to, const std::string& content,
              const std::string& time = "") {
  return {time, from, to, SmsDigest(from, content, SmsTextSource::kSubject), content};
}

class SmsFamilyTest : public FamilyFixture {
 protected:
  void SetUp() override {
    FamilyFixture::SetUp();
    Reopen();
  }

  // A messaging service over the client's mail directory as it is now.
  void Reopen() {
    messages_ = std::make_unique<MaildirMessageService>(dir_.File("client/mail/"));
    smsMessages_ = messages_.get();
    ASSERT_EQ(EnsureSmsStore(*messages_), S_OK);
  }

  void Put(const std::string& folder, const std::vector<SmsRecord>& records) {
    SMSHelper helper(*messages_, 0);
    ASSERT_EQ(helper.OpenSmsStore(), S_OK);
    ASSERT_EQ(helper.RestoreFolder(folder, records), S_OK);
  }

  std::vector<SmsFolderRecords> Local() {
    SMSHelper helper(*messages_, 0);
    std::vector<SmsFolderRecords> folders;
    EXPECT_EQ(helper.OpenSmsStore(), S_OK);
    EXPECT_EQ(helper.BuildBackup(SmsBackupList(), folders), S_OK);
    return folders;
  }

  std::vector<BackedUpSms> Kept() {
    std::vector<BackedUpSms> kept;
    EXPECT_EQ(store().sms().List(kUser, kept), S_OK);
    return kept;
  }

  std::unique_ptr<MaildirMessageService> messages_;
};

TEST_F(SmsFamilyTest, BackupOnceThenRestoreIntoTheSameFoldersUnchanged) {
  const std::string time = "Wed,1 Oct 2008 11:04:05 +0800";
  Put("in", {Sms("13800138000", "", "你好\n明天见", time), Sms("10086", "", "余额不足")});
  Put("sent", {Sms("", "13800138000,13900000000", std::string(2000, 'x'))});
  Put("家人", {Sms("13700000000", "", "回家吃饭")});
  const auto before = Local();

  EventUpdateSMS upload;
  ASSERT_EQ(Run(upload), S_OK);
  const auto kept = Kept();
  ASSERT_EQ(kept.size(), 4u);
  EXPECT_EQ(kept[0].folder, "in");
  EXPECT_EQ(kept[0].content, "你好\n明天见");
  EXPECT_EQ(kept[3].folder, "sent");
  // A second backup offers nothing: the service already holds everything.
  ASSERT_EQ(Run(upload), S_OK);
  EXPECT_EQ(Kept().size(), 4u);

  messages_.reset();
  std::filesystem::remove_all(dir_.File("client/mail/"));
  Reopen();
  EventFetchSMS download;
  ASSERT_EQ(Run(download), S_OK);
  const auto after = Local();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].name, before[i].name);
    EXPECT_EQ(after[i].messages, before[i].messages) << after[i].name;
  }
  // The Inbox's subfolder was backed up as the Inbox and comes back there.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("client/mail/SMS/.家人")));
  // A second restore brings nothing twice.
  ASSERT_EQ(Run(download), S_OK);
  EXPECT_EQ(Local()[0].messages.size(), before[0].messages.size());
}

TEST_F(SmsFamilyTest, MessagesOutsideTheRulesAreAnsweredAndNotKept) {
  ServiceOptions options;
  Exchange exchange;
  const std::string good = SmsDigest("1", "a", SmsTextSource::kSubject);
  Request request;
  request.operation = kOpUpdate;
  ASSERT_EQ(request.document.Parse(
                ("<mxml version=\"2.0\"><request operation=\"Update\"><type value=\"SMS\">"
                 "<folder name=\"in\"><sms from=\"1\" md5=\"" +
                 good + "\" content=\"a\"/><sms md5=\"not-a-digest\" content=\"b\"/><sms md5=\"" +
                 std::string(32, 'c') + "\" content=\"" +
                 std::string(kMaxSmsContentBytes + 1, 'x') + "\"/></folder><folder><sms md5=\"" +
                 std::string(32, 'd') + "\"/></folder></type></request></mxml>")
                    .c_str()),
            tinyxml2::XML_SUCCESS);
  Post(HttpPort(), request, session_, exchange);
  ASSERT_TRUE(exchange.parsed);
  std::vector<std::pair<std::string, std::string>> answers;
  const auto* response = exchange.response.document.RootElement()->FirstChildElement("response");
  for (const auto* sms = response->FirstChildElement("sms"); sms != nullptr;
       sms = sms->NextSiblingElement("sms")) {
    answers.emplace_back(sms->Attribute("md5"), sms->Attribute("errorcode"));
  }
  EXPECT_EQ(answers, (std::vector<std::pair<std::string, std::string>>{
                         {good, "0"},
                         {"not-a-digest", std::to_string(kErrorBadRequest)},
                         {std::string(32, 'c'), std::to_string(kErrorOverLimit)},
                         {std::string(32, 'd'), std::to_string(kErrorBadRequest)}}));
  const auto kept = Kept();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].md5, good);
}

}  // namespace
}  // namespace orv::service::test
