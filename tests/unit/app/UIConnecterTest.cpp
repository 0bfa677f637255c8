/*
 * Checks how the connector passes questions and results to the main window and drives a progress
 * dialog through a download. The window tests register a target under the main window's class and
 * look at the return value and at the flag byte that lParam points to. The progress tests give the
 * connector a factory for fake dialogs, which write each call into a shared log, and then compare
 * that log. A download runs from StartProgress through SetProgress to EndProgress, and the
 * percentage may only grow until the next dialog opens.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/UIConnecter.h"
#include "events/Messages.h"
#include "platform/ThreadMessageTarget.h"
#include "tests/support/Eventually.h"
#include "tests/support/RecordingTarget.h"

namespace orv {
namespace {

// Records what the connector asks of its dialogs, across dialogs and threads.
class DialogLog {
 public:
  void Add(std::string entry) {
    std::lock_guard<std::mutex> guard(mutex_);
    entries_.push_back(std::move(entry));
  }
  std::vector<std::string> Entries() {
    std::lock_guard<std::mutex> guard(mutex_);
    // Returns a copy made under the lock, so a test can walk through it while other threads still
    // add entries.
    return entries_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> entries_;
};

// Shares ownership of the log, so the entries survive after the connector has dropped the dialog.
class FakeDialog final : public IProgressDialog {
 public:
  explicit FakeDialog(std::shared_ptr<DialogLog> log) : log_(std::move(log)) {}
  void Open(int percent) override { log_->Add("open " + std::to_string(percent)); }
  void Advance(int percent) override { log_->Add("advance " + std::to_string(percent)); }
  void ShowNetworkError() override { log_->Add("network error"); }
  void Close() override {
    log_->Add("close");
    // The connector learns through IsOpen that a dialog is gone, whether it was closed here or by
    // the user's cancel, which leaves no log entry.
    open_ = false;
  }
  bool IsOpen() const override { return open_; }
  // What the user's cancel button does.
  void CancelByUser() { open_ = false; }

 private:
  std::shared_ptr<DialogLog> log_;
  bool open_ = true;
};

class UIConnecterTest : public ::testing::Test {
 protected:
  UIConnecterTest()
      : connecter_([this] {
          auto dialog = std::make_unique<FakeDialog>(log_);
          // The connector owns the dialog; last_ is valid only as long as the connector keeps it.
          last_ = dialog.get();
          return dialog;
        }) {}

  std::vector<std::string> Log() { return log_->Entries(); }

  // Declared before connecter_, so the log and last_ exist before the factory can run and are
  // destroyed after the connector.
  std::shared_ptr<DialogLog> log_ = std::make_shared<DialogLog>();
  FakeDialog* last_ = nullptr;
  UIConnecter connecter_;
};

TEST_F(UIConnecterTest, SendWithoutMainWindowReturnsZero) {
  std::uint8_t flag = kUpgradeUnanswered;
  EXPECT_EQ(connecter_.SendToMainWindow(UM_FORCED_UPGRADE, reinterpret_cast<MessageParam>(&flag)),
            0);
  EXPECT_EQ(flag, kUpgradeUnanswered);
}

// A main window that is closing still has its handle but handles nothing:
// the question comes back unanswered.
TEST_F(UIConnecterTest, AClosingMainWindowLeavesTheQuestionUnanswered) {
  // This handler would accept the upgrade and return 1, so an unchanged flag and an answer of 0
  // prove that it never ran.
  auto closing =
      std::make_shared<ThreadMessageTarget>([](std::uint32_t, MessageParam, MessageParam lParam) {
        *reinterpret_cast<std::uint8_t*>(lParam) = kUpgradeAccepted;
        return MessageParam{1};
      });
  MessageRegistry& registry = MessageRegistry::Instance();
  const WindowHandle handle = registry.Register(kMainWindowClass, closing);
  closing->Shutdown();
  std::uint8_t flag = kUpgradeUnanswered;
  EXPECT_EQ(connecter_.SendToMainWindow(UM_NEW_VERSION, reinterpret_cast<MessageParam>(&flag)), 0);
  EXPECT_EQ(flag, kUpgradeUnanswered);
  // The registry is shared by the whole process, so a handle left behind would be found by later
  // tests.
  registry.Unregister(handle);
}

TEST_F(UIConnecterTest, SendWaitsForTheMainWindowsAnswer) {
  test::RecordingTarget main(kMainWindowClass,
                             [](std::uint32_t, MessageParam, MessageParam lParam) {
                               *reinterpret_cast<std::uint8_t*>(lParam) = kUpgradeDeclined;
                               return MessageParam{7};
                             });
  std::uint8_t flag = kUpgradeUnanswered;
  const MessageParam answer =
      connecter_.SendToMainWindow(UM_NEW_VERSION, reinterpret_cast<MessageParam>(&flag));

  EXPECT_EQ(answer, 7);
  EXPECT_EQ(flag, kUpgradeDeclined);  // written before the call returned
  const auto sent = main.messages(UM_NEW_VERSION);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].wParam, 0);
  EXPECT_EQ(sent[0].lParam, reinterpret_cast<MessageParam>(&flag));
  // The handler ran on the window's own thread while the caller waited, which is what makes a
  // pointer to a local flag usable.
  EXPECT_EQ(sent[0].thread, main.threadId());
}

TEST_F(UIConnecterTest, SendResultIsPostedToTheMainWindowWithTheCode) {
  test::RecordingTarget main(kMainWindowClass);
  connecter_.PostSendResult(E_SOCKET_CONN);
  // The result is posted and the call does not wait for the window, so the test has to wait for it
  // to arrive.
  ASSERT_TRUE(test::Eventually([&] { return main.count() == 1; }));
  const auto posted = main.messages(UM_MAIL_SENT);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].wParam, static_cast<MessageParam>(E_SOCKET_CONN));
  EXPECT_EQ(posted[0].lParam, 0);
}

// 250 of 1000 opens at 25 and 500 moves to 50. The 400 would be 40 and is dropped, and the second
// 500 is dropped as well because the percentage is not higher.
TEST_F(UIConnecterTest, BarOpensAtStartAndNeverMovesBackwards) {
  connecter_.StartProgress(1000, 250);
  connecter_.SetProgress(500);
  connecter_.SetProgress(400);
  connecter_.SetProgress(500);
  EXPECT_EQ(Log(), (std::vector<std::string>{"open 25", "advance 50"}));
}

TEST_F(UIConnecterTest, StartWhileOpenOnlyChangesTheTotal) {
  connecter_.StartProgress(1000, 250);
  connecter_.StartProgress(2000, 0);
  // 1500 of the new total of 2000 is 75; with the old total of 1000 it would have been capped at
  // 100.
  connecter_.SetProgress(1500);
  EXPECT_EQ(Log(), (std::vector<std::string>{"open 25", "advance 75"}));
}

struct PercentCase {
  std::uint32_t total;
  std::uint32_t done;
  const char* opened;
};

TEST_F(UIConnecterTest, PercentagesUseIntegerArithmeticWithoutOverflow) {
  const PercentCase cases[] = {
      {3, 1, "open 33"},                            // truncated, not rounded
      {4'000'000'000u, 2'000'000'000u, "open 50"},  // done * 100 exceeds 32 bits
      {100, 250, "open 100"},                       // more than the total
      {0, 0, "open 0"},                             // unknown size
  };
  for (const PercentCase& c : cases) {
    connecter_.StartProgress(c.total, c.done);
    connecter_.EndProgress(true);
    // Each round adds three entries, open, advance 100 and close, so the opening is third from the
    // end. This relies on EndProgress logging the advance even when the bar opened at 100.
    EXPECT_EQ(Log().at(Log().size() - 3), c.opened) << c.total << " " << c.done;
  }
}

TEST_F(UIConnecterTest, SuccessFillsTheBarAndCloses) {
  connecter_.StartProgress(1000, 0);
  connecter_.EndProgress(true);
  EXPECT_EQ(Log(), (std::vector<std::string>{"open 0", "advance 100", "close"}));
}

TEST_F(UIConnecterTest, FailureShowsTheNetworkErrorBeforeClosing) {
  connecter_.StartProgress(1000, 100);
  connecter_.EndProgress(false);
  EXPECT_EQ(Log(), (std::vector<std::string>{"open 10", "network error", "close"}));
}

TEST_F(UIConnecterTest, NextDownloadOpensAFreshDialog) {
  connecter_.StartProgress(1000, 100);
  connecter_.EndProgress(true);
  // The previous bar ended at 100. Opening at 60 shows that the highest percentage is not carried
  // over to the next download.
  connecter_.StartProgress(1000, 600);
  EXPECT_EQ(Log().back(), "open 60");
}

TEST_F(UIConnecterTest, DialogCancelledByTheUserIsLeftAloneAndReopenedByTheNextStart) {
  connecter_.StartProgress(1000, 100);
  last_->CancelByUser();
  // Neither an advance nor a close reaches a cancelled dialog; only the next StartProgress opens a
  // bar again, at 70.
  connecter_.SetProgress(500);
  connecter_.StartProgress(1000, 700);
  EXPECT_EQ(Log(), (std::vector<std::string>{"open 10", "open 70"}));
}

TEST_F(UIConnecterTest, ProgressFromSeveralThreadsStaysMonotonic) {
  connecter_.StartProgress(1000, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, t] {
      // The threads pass through the same percentages, for example 10 and 13 of 1000 are both 1,
      // so they compete to report each step. The largest value, 1003, still gives 100.
      for (std::uint32_t done = 0; done <= 1000; done += 10) connecter_.SetProgress(done + t);
    });
  }
  for (auto& thread : threads) thread.join();
  int last = 0;
  for (const std::string& entry : Log()) {
    if (entry.rfind("advance ", 0) != 0) continue;
    const int percent = std::stoi(entry.substr(8));
    // Strictly greater: a percentage reported twice is a failure too, and so is an advance to 0
    // after "open 0".
    EXPECT_GT(percent, last);
    last = percent;
  }
  EXPECT_EQ(last, 100);
}

}  // namespace
}  // namespace orv
