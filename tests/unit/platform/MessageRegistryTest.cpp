/*
 * Checks how messages reach a target through its handle in the process-wide registry. A post does
 * not wait for the handler, while a send blocks and brings back its result; the handler runs on
 * the target's thread in both cases. Other tests cover handles whose target is gone or stopped,
 * and lookup by class name. The registry outlives a test, so targets are taken out again at the
 * end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/MessageRegistry.h"
#include "platform/ThreadMessageTarget.h"
#include "tests/support/Eventually.h"
#include "tests/support/RecordingTarget.h"

namespace orv {
namespace {

using test::Eventually;
using test::RecordingTarget;

TEST(MessageRegistryTest, PostedMessagesArriveInOrderOnTheTargetsThread) {
  RecordingTarget target("Recorder");
  auto& registry = MessageRegistry::Instance();
  for (int i = 0; i < 100; ++i) {
    EXPECT_TRUE(registry.PostMessage(target.handle(), 42, i, -i));
  }
  // Posting does not wait for the handler, so the count is polled before the messages are
  // compared.
  ASSERT_TRUE(Eventually([&] { return target.count() == 100; }));
  const auto messages = target.messages();
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(messages[i].wParam, i);
    EXPECT_EQ(messages[i].lParam, -i);
    EXPECT_EQ(messages[i].thread, target.threadId());
  }
}

TEST(MessageRegistryTest, SendMessageWaitsForTheHandlerAndReturnsItsResult) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> handled{false};
  RecordingTarget target("Answerer", [&](std::uint32_t, MessageParam wParam, MessageParam) {
    released.wait();  // the handler is busy until the test lets it finish
    handled = true;
    return wParam * 2;
  });
  MessageParam result = 0;
  std::atomic<bool> handledWhenReturned{false};
  // The send blocks until the handler is released, and the test thread has to do the releasing, so
  // the send gets a thread of its own.
  std::thread sender([&] {
    result = MessageRegistry::Instance().SendMessage(target.handle(), 7, 21, 0);
    handledWhenReturned = handled.load();
  });
  ASSERT_TRUE(Eventually([&] { return target.count() == 1; }));  // the handler has begun
  release.set_value();
  sender.join();
  EXPECT_TRUE(handledWhenReturned.load());
  EXPECT_EQ(result, 42);
  EXPECT_NE(target.messages()[0].thread, std::this_thread::get_id());
}

TEST(MessageRegistryTest, AHandlerMaySendToItsOwnWindow) {
  // Captured by reference, because the handle exists only after Register, which in turn needs the
  // target that holds the handler.
  WindowHandle self = 0;
  std::shared_ptr<ThreadMessageTarget> target;
  target = std::make_shared<ThreadMessageTarget>(
      [&](std::uint32_t message, MessageParam, MessageParam) -> MessageParam {
        // Message 1 sends message 2 from the target's own thread and adds 1 to the answer: 10 + 1
        // = 11. A nested send that queued and waited would be waiting for itself.
        if (message == 1) return MessageRegistry::Instance().SendMessage(self, 2, 0, 0) + 1;
        return 10;
      });
  self = MessageRegistry::Instance().Register("Self", target);
  EXPECT_EQ(MessageRegistry::Instance().SendMessage(self, 1, 0, 0), 11);
  MessageRegistry::Instance().Unregister(self);
  target->Shutdown();
}

TEST(MessageRegistryTest, MessagesToADeadHandleAreDropped) {
  WindowHandle handle;
  {
    RecordingTarget target("Gone");
    handle = target.handle();
  }
  EXPECT_FALSE(MessageRegistry::Instance().PostMessage(handle, 1, 0, 0));
  EXPECT_EQ(MessageRegistry::Instance().SendMessage(handle, 1, 0, 0), 0);
  EXPECT_FALSE(MessageRegistry::Instance().IsWindow(handle));
  EXPECT_FALSE(MessageRegistry::Instance().PostMessage(0, 1, 0, 0));
}

TEST(MessageRegistryTest, FindWindowGivesTheNewestLiveTargetOfTheClass) {
  auto& registry = MessageRegistry::Instance();
  EXPECT_EQ(registry.FindWindow("NoSuchClass"), 0u);
  RecordingTarget first("FindMe");
  EXPECT_EQ(registry.FindWindow("FindMe"), first.handle());
  {
    RecordingTarget second("FindMe");
    EXPECT_EQ(registry.FindWindow("FindMe"), second.handle());
  }
  EXPECT_EQ(registry.FindWindow("FindMe"), first.handle());
}

TEST(MessageRegistryTest, SendToAStoppedTargetReturnsZero) {
  auto target = std::make_shared<ThreadMessageTarget>(
      [](std::uint32_t, MessageParam, MessageParam) -> MessageParam { return 5; });
  const WindowHandle handle = MessageRegistry::Instance().Register("Stopped", target);
  // The target stops while its handle is still registered. Its handler would answer 5, so the 0
  // below shows that it did not run.
  target->Shutdown();
  EXPECT_EQ(MessageRegistry::Instance().SendMessage(handle, 1, 0, 0), 0);
  MessageRegistry::Instance().Unregister(handle);
}

}  // namespace
}  // namespace orv
