// A mail program changes a message's flags (a rename) at the moment the
// store renames the same file: the store pauses between looking the file up
// and renaming it, and Python's mailbox marks the message read right then.
// The message keeps exactly one file, with the store's change and the read
// mark both.
#include <gtest/gtest.h>

#include "store/maildir/MaildirRenameHook.h"
#include "tests/support/RunPython.h"
#include "tests/unit/store/maildir/MaildirFixture.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// Marks the message in file argv[1] as read: renames that file into cur/
// with the flag added, as a mail program does.
constexpr char kMarkRead[] = R"py(
import mailbox, os, sys
path = sys.argv[1]
root = os.path.dirname(os.path.dirname(path))
key, _, info = os.path.basename(path).partition(":")
with open(path, "rb") as f:
    msg = mailbox.MaildirMessage(f.read())
msg.set_info(info)
msg.add_flag("S")
os.rename(path, os.path.join(root, "cur", key + ":" + msg.get_info()))
print(msg.get_flags())
)py";

class MaildirRenameRaceTest : public MaildirTest {
 protected:
  MaildirRenameRaceTest() {
    inbox_ = Folder(PR_CE_IPM_INBOX_ENTRYID);
    mail_ = WriteMail(*inbox_, "header only", "first part", {}, 5000);
    // The user asked for the rest: the mail is cur/UNIQUE:2,F.
    auto message = Open();
    EXPECT_EQ(message->SetProps({PropValue::Long(
                  PR_MSG_STATUS, MSGSTATUS_BODY_INCOMPLETE | MSGSTATUS_REMOTE_DOWNLOAD)}),
              S_OK);
    const std::string name = fs::path(OnlyFile("")).filename().string();
    unique_ = name.substr(0, name.find(':'));
  }
  ~MaildirRenameRaceTest() override { SetMaildirRenameHook({}); }

  std::unique_ptr<IMessage> Open() {
    std::unique_ptr<IMessage> message;
    EXPECT_EQ(store_->OpenMessage(mail_, message), S_OK);
    return message;
  }
  // At the store's next `times` renames, the mail program marks the file
  // that is about to be renamed as read.
  void MarkReadAtNextRenames(int times) {
    SetMaildirRenameHook([this, times](const std::string& path) {
      if (marked_ >= times) return;
      ++marked_;
      answers_ += RunPython(dir_.File("mark.py"), kMarkRead, path);
    });
  }

  std::unique_ptr<IMapiFolder> inbox_;
  EntryId mail_;
  std::string unique_;
  int marked_ = 0;
  std::string answers_;
};

TEST_F(MaildirRenameRaceTest, ARewriteKeepsOneFileWithTheFlagsSetMeanwhile) {
  auto message = Open();
  ASSERT_EQ(message->SetProps({PropValue::Text(PR_SUBJECT, "rewritten")}), S_OK);
  MarkReadAtNextRenames(1);
  ASSERT_EQ(message->SaveChanges(), S_OK);
  ASSERT_EQ(answers_, "FS\n");
  EXPECT_EQ(AllFiles(""), std::vector<std::string>{unique_ + ":2,FS"});
  EXPECT_NE(ReadFile(OnlyFile("")).find("Subject: rewritten"), std::string::npos);
  message.reset();
  auto again = Open();
  EXPECT_EQ(Prop(*again, PR_SUBJECT).AsText(), "rewritten");
  EXPECT_NE(Prop(*again, PR_MESSAGE_FLAGS).AsLong() & MSGFLAG_READ, 0);
}

TEST_F(MaildirRenameRaceTest, ARewriteWhoseNewFileIsRenamedTooKeepsOneFile) {
  auto message = Open();
  ASSERT_EQ(message->SetProps({PropValue::Text(PR_SUBJECT, "rewritten")}), S_OK);
  // The old file is marked read, then the new one that took its old name.
  MarkReadAtNextRenames(2);
  ASSERT_EQ(message->SaveChanges(), S_OK);
  ASSERT_EQ(marked_, 2);
  EXPECT_EQ(AllFiles(""), std::vector<std::string>{unique_ + ":2,FS"});
  EXPECT_NE(ReadFile(OnlyFile("")).find("Subject: rewritten"), std::string::npos);
}

TEST_F(MaildirRenameRaceTest, AFlagChangeKeepsTheReadMarkSetMeanwhile) {
  auto message = Open();
  MarkReadAtNextRenames(1);
  // The client withdraws the request (F goes) while the user reads the mail.
  ASSERT_EQ(message->SetProps({PropValue::Long(PR_MSG_STATUS, MSGSTATUS_BODY_INCOMPLETE)}), S_OK);
  ASSERT_EQ(answers_, "FS\n");
  EXPECT_EQ(AllFiles(""), std::vector<std::string>{unique_ + ":2,S"});
  EXPECT_NE(Prop(*message, PR_MESSAGE_FLAGS).AsLong() & MSGFLAG_READ, 0);
  EXPECT_EQ(Prop(*message, PR_MSG_STATUS).AsLong() & MSGSTATUS_REMOTE_DOWNLOAD, 0);
}

}  // namespace
}  // namespace orv::test
