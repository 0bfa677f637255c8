// An SMS store in a Maildir tree of a temporary directory, the way the tests
// put messages into it as the handset's messaging program would, and what
// a backup of it sends.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mailstore/ClientStore.h"
#include "sms/SMSHelper.h"
#include "sms/SmsStore.h"
#include "store/maildir/MaildirService.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"

namespace orv::test {

struct StoredSms {
  PropTag folder;
  std::string sender;
  std::string subject;
  std::string body;  // written as the body stream when not empty
  std::vector<std::string> to;
  FileTime delivered = 0;  // 0: none
};

class SmsStoreFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(EnsureSmsStore(service_), S_OK); }

  void Store(const StoredSms& sms) {
    std::unique_ptr<IMsgSession> session;
    std::unique_ptr<IMsgStore> store;
    std::unique_ptr<IMapiFolder> folder;
    std::unique_ptr<IMessage> message;
    ASSERT_EQ(OpenSmsStore(service_, session, store), S_OK);
    ASSERT_EQ(OpenStoreFolder(*store, sms.folder, folder), S_OK);
    ASSERT_EQ(folder->CreateMessage(message), S_OK);
    std::vector<PropValue> values{PropValue::Text(PR_SENDER_EMAIL_ADDRESS, sms.sender)};
    if (!sms.subject.empty()) values.push_back(PropValue::Text(PR_SUBJECT, sms.subject));
    if (sms.delivered != 0) {
      values.push_back(PropValue::Time(PR_MESSAGE_DELIVERY_TIME, sms.delivered));
    }
    ASSERT_EQ(message->SetProps(values), S_OK);
    std::vector<Recipient> recipients;
    for (const std::string& number : sms.to) recipients.push_back({MAPI_TO, "", number, "SMS"});
    if (!recipients.empty()) {
      ASSERT_EQ(message->ModifyRecipients(recipients), S_OK);
    }
    if (!sms.body.empty()) {
      std::unique_ptr<IPropertyStream> stream;
      std::size_t written = 0;
      ASSERT_EQ(message->OpenProperty(PR_BODY, StreamAccess::kCreateModify, stream), S_OK);
      ASSERT_EQ(stream->Write(sms.body.data(), sms.body.size(), written), S_OK);
      ASSERT_EQ(stream->Commit(), S_OK);
    }
    ASSERT_EQ(message->SaveChanges(), S_OK);
  }

  // What a backup of the store with `list` confirmed would send.
  std::vector<SmsFolderRecords> Backup(const SmsBackupList& list = {}) {
    SMSHelper helper(service_, kBias);
    std::vector<SmsFolderRecords> folders;
    EXPECT_EQ(helper.OpenSmsStore(), S_OK);
    EXPECT_EQ(helper.BuildBackup(list, folders), S_OK);
    return folders;
  }

  // The zone of the tests' times: China, eight hours ahead of UTC.
  static constexpr int kBias = -480;
  TempDir dir_;
  LogScope log_{dir_.path()};
  MaildirMessageService service_{dir_.File("mail/")};
};

}  // namespace orv::test
