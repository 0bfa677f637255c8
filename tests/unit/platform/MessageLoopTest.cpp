#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/MessageLoop.h"

namespace orv {
namespace {

TEST(MessageLoopTest, RunsPostedTasksInOrderOnItsThreadUntilTheQuitMessage) {
  MessageLoop loop;
  std::vector<int> ran;
  std::thread::id ranOn;
  std::thread runner([&] { loop.Run(); });
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(loop.Post([&, i] {
      ran.push_back(i);
      ranOn = std::this_thread::get_id();
    }));
  }
  loop.Quit();
  // Taken before the join, since a joined thread object reports an empty id.
  const std::thread::id runnerId = runner.get_id();
  runner.join();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(ranOn, runnerId);
  EXPECT_FALSE(loop.Post([&] { ran.push_back(9); }));
  loop.Run();  // returns at once after the quit message
  EXPECT_EQ(ran.size(), 3u);
}

TEST(MessageLoopTest, RunPendingRunsWhatIsQueuedWithoutWaiting) {
  MessageLoop loop;
  int count = 0;
  EXPECT_EQ(loop.RunPending(), 0);
  EXPECT_TRUE(loop.Post([&] {
    ++count;
    EXPECT_TRUE(loop.Post([&] { ++count; }));  // posted while running: waits for the next call
  }));
  EXPECT_EQ(loop.RunPending(), 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(loop.RunPending(), 1);
  EXPECT_EQ(count, 2);
}

}  // namespace
}  // namespace orv
