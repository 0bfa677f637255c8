// A run killed at the step after a new mail is stored, before the waiting
// list on disk lets go of it: the next run fetches the mail again, and the
// store, whose index recorded the mail's service number in the same
// transaction as the mail, keeps exactly one copy. A child process runs the
// fetch and is killed by the settings writer at that step. The fetch itself
// saves nothing but the waiting list.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "config/SettingsFiles.h"
#include "mailstore/IncomingMailWriter.h"
#include "platform/AtomicFile.h"
#include "protocol/MailLogics.h"
#include "tests/unit/mailstore/MailTestSupport.h"
#include "tests/unit/protocol/LogicTestSupport.h"
#include "tests/unit/protocol/MailResponses.h"
#include "tests/unit/store/maildir/MaildirFixture.h"

namespace orv::test {
namespace {

constexpr char kChildDirectory[] = "ORV_NEW_MAIL_CRASH_DIR";
constexpr char kIdentity[] = "31";

std::unique_ptr<Response> Answer() {
  return MailResponse(EmailDocument(std::string("identity=\"") + kIdentity + "\"",
                                    "<head time=\"Wed, 1 Oct 2008 11:04:05 +0800\" "
                                    "subject=\"once\" from=\"a@example.com\"/>"));
}

// One fetch of the mail against the Maildir of program directory `dir`.
class Fetching {
 public:
  explicit Fetching(const std::string& dir) : dir_(dir), service_(dir + "mail/") {
    StartupRead(dir_, *settings_.Lock());
  }
  LogicFetchNewEmail Logic(EventFetchNewEmail& fetch) {
    return LogicFetchNewEmail(fetch,
                              LogicContext{reporter_, settings_, nullptr, dir_, {}, &writer_});
  }
  Settings& settings() { return settings_; }

 private:
  std::string dir_;
  MaildirMessageService service_;
  Settings settings_;
  RecordingReporter reporter_;
  RecordingAlert alert_;
  IncomingMailWriter writer_{service_, settings_, alert_};
};

// Runs only in the child process that the crash test starts.
TEST(NewMailCrashChild, StoresTheMailAndIsKilledAtTheNextStep) {
  const char* dir = std::getenv(kChildDirectory);
  if (dir == nullptr) GTEST_SKIP() << "started by NewMailCrashTest only";
  Fetching run(dir);
  EventFetchNewEmail fetch(kIdentity, false);
  LogicFetchNewEmail logic = run.Logic(fetch);
  Request request;
  ASSERT_EQ(logic.BuildRequest(request), S_OK);
  run.settings().Lock()->saveOrder.SetFileWriter(
      [](const std::string& path, std::string_view text, mode_t mode) -> Result {
        // The waiting list is the first file written after the mail is
        // stored (and local.xml none: it would be killed there too).
        if (path.ends_with(kLocalFile) || path.ends_with(kWaitListFile)) ::raise(SIGKILL);
        return ReplaceFileAtomically(path, text, mode) ? S_OK : E_FAIL;
      });
  static_cast<void>(logic.HandleResponse(*Answer()));
}

class NewMailCrashTest : public MaildirTest {};

TEST_F(NewMailCrashTest, AMailStoredBeforeAKillIsNotStoredTwice) {
  store_.reset();
  service_.reset();
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv(kChildDirectory, dir_.path().c_str(), 1);
    const char* argv[] = {"unit_protocol_tests", "--gtest_filter=NewMailCrashChild.*", nullptr};
    ::execv("/proc/self/exe", const_cast<char* const*>(argv));
    ::_exit(127);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(AllFiles("").size(), 1u);

  Fetching next(dir_.path());
  ASSERT_EQ(next.settings().Lock()->waitingMail.size(), 1u);
  EXPECT_EQ(next.settings().Lock()->waitingMail[0].identity, kIdentity);
  EventFetchNewEmail again(kIdentity, false);
  LogicFetchNewEmail logic = next.Logic(again);
  Request request;
  ASSERT_EQ(logic.BuildRequest(request), S_OK);
  EXPECT_EQ(logic.HandleResponse(*Answer()), S_OK);

  EXPECT_EQ(AllFiles("").size(), 1u);
  EXPECT_EQ(next.settings().Lock()->mailInProgress, "");
  EXPECT_TRUE(next.settings().Lock()->waitingMail.empty());
}

}  // namespace
}  // namespace orv::test
