// A Maildir store "墨隼" provisioned in a temporary directory, with helpers
// that look at the files the way another mail program would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/Log.h"
#include "store/maildir/MaildirService.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"
#include "tests/unit/store/StoreTestSupport.h"

namespace orv::test {

// Runs a real Maildir service over a temporary directory and lets tests reach the same mail from
// two sides. Start creates the service, provisions the store and opens it; teardown and Restart
// release the store before the service, while the tree on disk stays for the next Start. The path
// and file helpers go straight to the directories and bypass the store, so a test can act as
// another mail program or check what was really written. WriteMail takes the opposite way,
// building a message through the MAPI-style interfaces and saving it, after which the file helpers
// can find it.
inline constexpr char kClientStore[] = "墨隼";

// Binary mode keeps CRLF and NUL bytes as they are. A path that cannot be opened gives an empty
// string, not a test failure.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

class MaildirTest : public ::testing::Test {
 protected:
  // Started in the constructor rather than in SetUp so that member initialisers of derived
  // fixtures can already open folders. Start is a separate void function because fatal assertions
  // cannot be used in a constructor; if one fails there, GoogleTest skips the test body.
  MaildirTest() { Start(); }
  ~MaildirTest() override {
    store_.reset();
    service_.reset();
  }

  std::string MailRoot() const { return dir_.path() + "mail/"; }
  std::string StoreRoot() const { return MailRoot() + kClientStore + "/"; }
  // An empty folderDir means the Inbox, which is the store root itself: "" gives ".../墨隼/",
  // ".Drafts" gives ".../墨隼/.Drafts/".
  std::string FolderPath(const std::string& folderDir) const {
    return StoreRoot() + folderDir + (folderDir.empty() ? "" : "/");
  }

  void Start() {
    service_ = std::make_unique<MaildirMessageService>(MailRoot());
    // Runs on every start, so it has to succeed on a tree that an earlier run has already
    // provisioned.
    ASSERT_EQ(service_->ProvisionStore(kClientStore), S_OK);
    ASSERT_EQ(OpenStoreNamed(*service_, kClientStore, store_), S_OK);
  }
  // Ends this run of the store and starts a new one on the same tree.
  void Restart() {
    store_.reset();
    service_.reset();
    Start();
  }

  std::unique_ptr<IMapiFolder> Folder(PropTag role) { return OpenRole(*store_, role); }

  // The message files of a folder's new/ or cur/.
  std::vector<std::string> Files(const std::string& folderDir, const char* sub) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FolderPath(folderDir) + sub)) {
      names.push_back(entry.path().filename().string());
    }
    // A directory iterator has no defined order; sorting makes comparisons repeatable.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> AllFiles(const std::string& folderDir) const {
    // All of new/ comes before all of cur/, so the joined list is sorted only within each part.
    std::vector<std::string> names = Files(folderDir, "new");
    for (const std::string& name : Files(folderDir, "cur")) names.push_back(name);
    return names;
  }
  // The path of the only message file of a folder.
  std::string OnlyFile(const std::string& folderDir) const {
    // Looks afresh on every call, because a flag change renames the file and may move it from new/
    // to cur/. Without a file the result is an empty string.
    for (const char* sub : {"new", "cur"}) {
      const std::vector<std::string> names = Files(folderDir, sub);
      if (!names.empty()) return FolderPath(folderDir) + sub + "/" + names.front();
    }
    return {};
  }
  // Writes a file the way a well-behaved mail program delivers one.
  void Deliver(const std::string& folderDir, const std::string& name, const std::string& content,
               const char* sub = "new") const {
    const std::string tmp = FolderPath(folderDir) + "tmp/" + name;
    // The temporary stream is closed at the end of this statement, so the content is complete
    // before the rename makes the file visible to the store.
    std::ofstream(tmp, std::ios::binary) << content;
    std::filesystem::rename(tmp, FolderPath(folderDir) + sub + "/" + name);
  }

  // Has to stay the first member: the log scope below takes its path, and members are destroyed in
  // reverse order, so the directory outlives everything that uses it.
  TempDir dir_;
  test::LogScope log_{dir_.path()};
  std::unique_ptr<MaildirMessageService> service_;
  std::unique_ptr<IMsgStore> store_;
};

}  // namespace orv::test

namespace orv::test {

struct AttachmentSample {
  std::string fileName;
  std::string summary;
  std::int32_t order = 2;
  // More than data.size() makes the attachment incomplete: 70000 with no data is incomplete, 5
  // with "hello" is complete.
  std::int32_t size = 0;  // announced
  std::string data;       // what has arrived
};

// A received mail as the client writes one: identity, time, subject,
// sender, recipients, body and attachments, saved. Returns its entry ID.
inline EntryId WriteMail(IMapiFolder& folder, const std::string& subject, const std::string& body,
                         const std::vector<AttachmentSample>& attachments = {},
                         std::int32_t bodyFullLength = -1) {
  std::unique_ptr<IMessage> message;
  EXPECT_EQ(folder.CreateMessage(message), S_OK);
  const EntryId id = IdOf(*message);
  // A negative length means the body is whole. With 30 and the 11 bytes of "first part " the mail
  // counts as incomplete.
  const std::int32_t full =
      bodyFullLength < 0 ? static_cast<std::int32_t>(body.size()) : bodyFullLength;
  // The delivery time counts 100 ns steps from 1601 and is 2008-10-01 03:04:05 UTC, Unix time
  // 1222830245.
  EXPECT_EQ(
      message->SetProps({PropValue::Long(PROP_SERVICE_MAIL_ID, 4711),
                         PropValue::Time(PR_MESSAGE_DELIVERY_TIME, 128673038450000000ull),
                         PropValue::Text(PR_SUBJECT, subject),
                         PropValue::Text(PR_SENDER_EMAIL_ADDRESS, "\"张三\"<zhang@example.com>")}),
      S_OK);
  EXPECT_EQ(message->ModifyRecipients({{MAPI_TO, "李四", "li@example.com", "SMTP"},
                                       {MAPI_TO, "", "bob@example.com", "SMTP"},
                                       {MAPI_CC, "王五", "wang@example.cn", "SMTP"},
                                       {MAPI_BCC, "", "secret@example.org", "SMTP"}}),
            S_OK);
  EXPECT_EQ(message->SetProps({PropValue::Long(PR_MESSAGE_FLAGS, 0),
                               PropValue::Long(PROP_BODY_FULL_LENGTH, full)}),
            S_OK);
  if (!body.empty()) {
    EXPECT_EQ(WriteStream(*message, PR_BODY, body), S_OK);
  }
  if (static_cast<std::int32_t>(body.size()) < full) {
    EXPECT_EQ(message->SetProps({PropValue::Long(PR_MSG_STATUS, MSGSTATUS_BODY_INCOMPLETE)}), S_OK);
  }
  for (const AttachmentSample& sample : attachments) {
    std::int32_t number = -1;
    std::unique_ptr<IAttach> attach;
    EXPECT_EQ(message->CreateAttach(number, attach), S_OK);
    EXPECT_EQ(attach->SetProps({PropValue::Long(PR_ATTACH_METHOD, ATTACH_BY_VALUE),
                                PropValue::Text(PR_ATTACH_FILENAME, sample.fileName),
                                PropValue::Text(PR_ATTACH_TRANSPORT_NAME, sample.summary)}),
              S_OK);
    if (!sample.data.empty()) {
      EXPECT_EQ(WriteStream(*attach, PR_ATTACH_DATA_BIN, sample.data), S_OK);
    }
    const bool incomplete = static_cast<std::int32_t>(sample.data.size()) < sample.size;
    EXPECT_EQ(attach->SetProps({PropValue::Long(PROP_ATTACH_ORDER, sample.order),
                                PropValue::Long(PR_ATTACH_SIZE, sample.size),
                                PropValue::Long(PROP_ATTACH_STATUS,
                                                ATTACH_STATUS_CLIENT |
                                                    (incomplete ? ATTACH_STATUS_INCOMPLETE : 0))}),
              S_OK);
  }
  EXPECT_EQ(message->SaveChanges(), S_OK);
  return id;
}

}  // namespace orv::test
