// A writer killed at any moment leaves each message whole or not there: a
// child process writes large mails until it is killed with SIGKILL, and
// every file in new/ and cur/ must then be a complete message. A writer
// killed after its file is in new/ and before the index has it leaves a
// message that the next start indexes as the store's own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/unit/store/maildir/MaildirFixture.h"

namespace orv::test {
namespace {

constexpr char kWriterRoot[] = "ORV_CRASH_WRITER_ROOT";
constexpr char kOneMailRoot[] = "ORV_CRASH_ONE_MAIL_ROOT";
constexpr std::size_t kBodyBytes = 1 << 20;
constexpr std::int32_t kAttachmentBytes = 1 << 19;

// Runs only in the child process that the crash test starts.
TEST(MaildirCrashWriter, WritesUntilKilled) {
  const char* root = std::getenv(kWriterRoot);
  if (root == nullptr) GTEST_SKIP() << "started by MaildirCrashTest only";
  MaildirMessageService service(root);
  std::unique_ptr<IMsgStore> store;
  ASSERT_EQ(OpenStoreNamed(service, kClientStore, store), S_OK);
  auto inbox = OpenRole(*store, PR_CE_IPM_INBOX_ENTRYID);
  for (int i = 0;; ++i) {
    WriteMail(*inbox, "crash " + std::to_string(i), std::string(kBodyBytes - 1, 'b') + "\n",
              {{"a.bin", "", 2, kAttachmentBytes, std::string(kAttachmentBytes, 'a')}});
  }
}

// Runs only in the child process of the index-window test: one received
// mail of 5000 announced body bytes, of which 3 arrived.
TEST(MaildirCrashOneMail, WritesOneMail) {
  const char* root = std::getenv(kOneMailRoot);
  if (root == nullptr) GTEST_SKIP() << "started by MaildirCrashTest only";
  MaildirMessageService service(root);
  std::unique_ptr<IMsgStore> store;
  ASSERT_EQ(OpenStoreNamed(service, kClientStore, store), S_OK);
  WriteMail(*OpenRole(*store, PR_CE_IPM_INBOX_ENTRYID), "cut", "abc", {}, 5000);
}

class MaildirCrashTest : public MaildirTest {
 protected:
  pid_t StartWriter(const char* variable = kWriterRoot,
                    const char* filter = "--gtest_filter=MaildirCrashWriter.*") {
    const pid_t child = ::fork();
    if (child == 0) {
      ::setenv(variable, MailRoot().c_str(), 1);
      const char* argv[] = {"unit_store_tests", filter, nullptr};
      ::execv("/proc/self/exe", const_cast<char* const*>(argv));
      ::_exit(127);
    }
    return child;
  }
  std::size_t Count(const char* sub) const { return Files("", sub).size(); }
};

TEST_F(MaildirCrashTest, AKilledWriterLeavesWholeMessagesOrNone) {
  store_.reset();
  service_.reset();
  for (int round = 0; round < 3; ++round) {
    const std::size_t before = Count("new");
    const std::size_t leftovers = Count("tmp");
    const pid_t writer = StartWriter();
    ASSERT_GT(writer, 0);
    // Kill it while it writes: after a few mails, as soon as one is in tmp/.
    ASSERT_TRUE(Eventually([&] { return Count("new") >= before + 2; }));
    ASSERT_TRUE(Eventually([&] { return Count("tmp") > leftovers; }));
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
  }
  Start();
  std::size_t checked = 0;
  for (const EntryId& id : MessageIds(*Folder(PR_CE_IPM_INBOX_ENTRYID))) {
    std::unique_ptr<IMessage> message;
    ASSERT_EQ(store_->OpenMessage(id, message), S_OK);
    EXPECT_EQ(ReadStream(*message, PR_BODY).size(), kBodyBytes);
    std::unique_ptr<IAttach> attach;
    ASSERT_EQ(message->OpenAttach(0, attach), S_OK);
    EXPECT_EQ(ReadStream(*attach, PR_ATTACH_DATA_BIN).size(),
              static_cast<std::size_t>(kAttachmentBytes));
    ++checked;
  }
  EXPECT_GE(checked, 6u);
  EXPECT_EQ(checked, Count("new") + Count("cur"));
}

// The index is held by another connection, so the writer stops at the
// index commit with its file already in new/; it is killed there.
TEST_F(MaildirCrashTest, AFileWhoseIndexRowWasLostGetsItsPropertiesBackAtTheNextStart) {
  store_.reset();
  service_.reset();
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open((MailRoot() + kClientStore + ".db").c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const pid_t writer = StartWriter(kOneMailRoot, "--gtest_filter=MaildirCrashOneMail.*");
  ASSERT_GT(writer, 0);
  const bool renamed = Eventually([&] { return Count("new") == 1; });
  ::kill(writer, SIGKILL);
  int status = 0;
  ::waitpid(writer, &status, 0);
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  ASSERT_TRUE(renamed);
  ASSERT_TRUE(WIFSIGNALED(status));

  Start();
  const std::vector<EntryId> ids = MessageIds(*Folder(PR_CE_IPM_INBOX_ENTRYID));
  ASSERT_EQ(ids.size(), 1u);
  std::unique_ptr<IMessage> message;
  ASSERT_EQ(store_->OpenMessage(ids[0], message), S_OK);
  EXPECT_EQ(Prop(*message, PROP_SERVICE_MAIL_ID).AsLong(), 4711);
  EXPECT_EQ(Prop(*message, PROP_BODY_FULL_LENGTH).AsLong(), 5000);
  // Still incomplete, so the user's flag asks for the rest of it.
  EXPECT_EQ(Prop(*message, PR_MSG_STATUS).AsLong(), MSGSTATUS_BODY_INCOMPLETE);
  EntryId found;
  ASSERT_EQ(store_->FindMessage(PROP_SERVICE_MAIL_ID, 4711, found), S_OK);
  EXPECT_EQ(found, ids[0]);
}

}  // namespace
}  // namespace orv::test
