// Message files that other programs name in any way a Maildir reader
// accepts: Python's mailbox writes "new/UNIQUE:2,S" for a message with flags
// and "cur/UNIQUE" for one without; neomutt flags an unread message by
// renaming "new/UNIQUE" to "new/UNIQUE:2,F". The store opens each file under
// its own name and reads its flags wherever it is.
#include <gtest/gtest.h>

#include "tests/support/RunPython.h"
#include "tests/unit/store/maildir/MaildirFixture.h"

namespace orv::test {
namespace {

// Adds one message with flags S to new/ and one without info to cur/.
constexpr char kWriter[] = R"py(
import mailbox, sys
box = mailbox.Maildir(sys.argv[1], factory=None, create=False)
for subdir, flags, subject in (("new", "S", "seen in new"), ("cur", "", "plain in cur")):
    msg = mailbox.MaildirMessage(
        "From: me@example.com\nTo: you@example.com\nSubject: %s\n\nbody\n" % subject)
    msg.set_subdir(subdir)
    if flags:
        msg.set_flags(flags)
    print(subdir, box.add(msg))
)py";

// Flags every message where it is, by renaming it in its own subdirectory.
constexpr char kFlagger[] = R"py(
import mailbox, os, sys
root = sys.argv[1]
box = mailbox.Maildir(root, factory=None, create=False)
for key in box.keys():
    msg = box.get_message(key)
    info = msg.get_info()
    old = os.path.join(root, msg.get_subdir(), key + (":" + info if info else ""))
    msg.add_flag("F")
    os.rename(old, os.path.join(root, msg.get_subdir(), key + ":" + msg.get_info()))
    print(msg.get_subdir(), msg.get_flags())
)py";

class MaildirFileNameTest : public MaildirTest {
 protected:
  std::string Python(const char* script, const std::string& folderDir) {
    return RunPython(dir_.File("script.py"), script, FolderPath(folderDir));
  }
  // The unique part of the file in `names` that has flag S, or that has not.
  static std::string UniqueOf(const std::vector<std::string>& names, bool seen) {
    for (const std::string& name : names) {
      if (name.ends_with(":2,S") == seen) return name.substr(0, name.find(':'));
    }
    return {};
  }
  std::unique_ptr<IMessage> Open(const EntryId& id) {
    std::unique_ptr<IMessage> message;
    EXPECT_EQ(store_->OpenMessage(id, message), S_OK);
    return message;
  }
};

TEST_F(MaildirFileNameTest, MailWithUnusualNamesIsOpenedInEveryFolder) {
  for (const PropTag role : {PR_IPM_OUTBOX_ENTRYID, PR_CE_IPM_INBOX_ENTRYID}) {
    auto folder = Folder(role);
    const std::string dir = role == PR_IPM_OUTBOX_ENTRYID ? ".Outbox" : "";
    Watch watch(*store_);
    const std::string written = Python(kWriter, dir);
    ASSERT_NE(written.find("cur "), std::string::npos) << written;
    ASSERT_TRUE(watch.WaitFor(role == PR_IPM_OUTBOX_ENTRYID ? 4 : 2));
    std::vector<std::string> subjects;
    for (const EntryId& id : MessageIds(*folder)) {
      auto message = Open(id);
      ASSERT_NE(message, nullptr);
      subjects.push_back(Prop(*message, PR_SUBJECT).AsText());
      const std::int32_t flags = Prop(*message, PR_MESSAGE_FLAGS).AsLong();
      EXPECT_EQ((flags & MSGFLAG_READ) != 0, subjects.back() == "seen in new");
      if (role == PR_IPM_OUTBOX_ENTRYID) {
        EXPECT_EQ(flags & (MSGFLAG_UNSENT | MSGFLAG_FROMME), MSGFLAG_UNSENT | MSGFLAG_FROMME);
      }
    }
    std::sort(subjects.begin(), subjects.end());
    EXPECT_EQ(subjects, (std::vector<std::string>{"plain in cur", "seen in new"})) << dir;
  }
}

TEST_F(MaildirFileNameTest, MailWithUnusualNamesMovesAndTakesFlagsUnderItsOwnName) {
  auto outbox = Folder(PR_IPM_OUTBOX_ENTRYID);
  auto drafts = Folder(PR_CE_IPM_DRAFTS_ENTRYID);
  Python(kWriter, ".Outbox");
  const std::vector<EntryId> ids = MessageIds(*outbox);
  ASSERT_EQ(ids.size(), 2u);
  const std::vector<std::string> before = AllFiles(".Outbox");
  ASSERT_EQ(outbox->MoveMessages(ids, *drafts), S_OK);
  EXPECT_TRUE(AllFiles(".Outbox").empty());
  EXPECT_EQ(AllFiles(".Drafts"), before);
  // The read one is marked unread and the unread one read: each file is
  // renamed from its own name into cur/.
  std::vector<std::string> expected;
  for (const EntryId& id : ids) {
    auto message = Open(id);
    ASSERT_NE(message, nullptr);
    const bool read = (Prop(*message, PR_MESSAGE_FLAGS).AsLong() & MSGFLAG_READ) != 0;
    ASSERT_EQ(message->SetProps({PropValue::Long(
                  PR_MESSAGE_FLAGS, MSGFLAG_UNSENT | MSGFLAG_FROMME | (read ? 0 : MSGFLAG_READ))}),
              S_OK);
    const std::string unique = UniqueOf(before, read);
    expected.push_back(unique + (read ? ":2," : ":2,S"));
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_TRUE(Files(".Drafts", "new").empty());
  EXPECT_EQ(Files(".Drafts", "cur"), expected);
}

TEST_F(MaildirFileNameTest, AFlagSetOnUnreadMailInNewAsksForTheRestAtOnce) {
  const EntryId mail = WriteMail(*Folder(PR_CE_IPM_INBOX_ENTRYID), "header only", "part", {}, 5000);
  ASSERT_EQ(Files("", "new").size(), 1u);
  Watch watch(*store_);
  const std::string flagged = Python(kFlagger, "");
  ASSERT_EQ(flagged, "new F\n");
  auto isFlagChange = [&](const Notification& n) {
    return n.eventType == fnevObjectModified && n.entryId == mail;
  };
  const auto seen = watch.Until(isFlagChange);
  const auto change = std::find_if(seen.begin(), seen.end(), isFlagChange);
  ASSERT_NE(change, seen.end());
  EXPECT_EQ(change->changedProperties, std::vector<PropTag>{PR_MSG_STATUS});
  auto message = Open(mail);
  ASSERT_NE(message, nullptr);
  EXPECT_NE(Prop(*message, PR_MSG_STATUS).AsLong() & MSGSTATUS_REMOTE_DOWNLOAD, 0);
  // The file stays where the mail program put it.
  const std::vector<std::string> files = Files("", "new");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files.front().ends_with(":2,F")) << files.front();
}

// Maildir++ tools know a subfolder by its empty file "maildirfolder"; the
// root has none.
TEST_F(MaildirTest, EverySubfolderHasTheMaildirfolderFile) {
  std::unique_ptr<IMapiFolder> rss;
  ASSERT_EQ(Folder(PR_CE_IPM_INBOX_ENTRYID)->CreateFolder("RSS", rss), S_OK);
  for (const char* dir : {".Drafts", ".Outbox", ".Sent", ".Trash", ".RSS"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(FolderPath(dir) + "maildirfolder")) << dir;
  }
  EXPECT_FALSE(std::filesystem::exists(FolderPath("") + "maildirfolder"));
}

// Folders of a tree that exists already (made by an older client or by a
// mail program, without the file) get it when the store opens them.
TEST_F(MaildirTest, SubfoldersOfAnExistingTreeGetTheMaildirfolderFile) {
  for (const char* dir : {".Lists", ".Lists.rust"}) {
    for (const char* sub : {"", "/cur", "/new", "/tmp"}) {
      std::filesystem::create_directory(StoreRoot() + dir + sub);
    }
  }
  Restart();
  for (const char* dir : {".Lists", ".Lists.rust"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(FolderPath(dir) + "maildirfolder")) << dir;
  }
  EXPECT_FALSE(std::filesystem::exists(FolderPath("") + "maildirfolder"));
}

}  // namespace
}  // namespace orv::test
