#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "events/Events.h"
#include "ui/EventDispatcher.h"

namespace orv {
namespace {

// Records what reaches the engine, and on which thread.
class RecordingReporter final : public IEventReporter {
 public:
  Result PostEvent(std::unique_ptr<IEvent> event) override {
    std::lock_guard<std::mutex> guard(mutex_);
    threads_.push_back(std::this_thread::get_id());
    // Must be read before the move below, which leaves `event` null.
    order_.push_back(event->category);
    // Kept alive so that the address returned by Post still names a live event when a test
    // compares it.
    posted_.push_back(std::move(event));
    return S_OK;
  }
  Result CancelEvent(const IEvent* event) override {
    std::lock_guard<std::mutex> guard(mutex_);
    cancelled_.push_back(event);
    // A refusal rather than S_OK, so a test can tell the engine's answer from a default.
    return E_CANCEL_REFUSED;
  }
  void OnOperationResult(Result) override {}

  std::vector<std::int32_t> order() {
    std::lock_guard<std::mutex> guard(mutex_);
    return order_;
  }
  std::vector<std::thread::id> threads() {
    std::lock_guard<std::mutex> guard(mutex_);
    return threads_;
  }
  std::vector<const IEvent*> cancelled() {
    std::lock_guard<std::mutex> guard(mutex_);
    return cancelled_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::int32_t> order_;
  std::vector<std::thread::id> threads_;
  std::vector<std::unique_ptr<IEvent>> posted_;
  std::vector<const IEvent*> cancelled_;
};

// Counts its own destruction, to see that a dropped event is freed.
class CountedEvent final : public IEvent {
 public:
  explicit CountedEvent(std::atomic<int>& freed) : IEvent(kCatMail, kOpList, 3), freed_(freed) {}
  ~CountedEvent() override { ++freed_; }

 private:
  std::atomic<int>& freed_;
};

TEST(EventDispatcherTest, HandsEventsOverInOrderOnItsOwnThread) {
  RecordingReporter engine;
  EventDispatcher dispatcher(engine);
  const IEvent* first = dispatcher.Post(std::make_unique<EventFetchAccount>());
  dispatcher.Post(std::make_unique<EventFetchFilter>());
  dispatcher.Post(std::make_unique<EventFetchRss>());
  dispatcher.AwaitIdle();
  EXPECT_EQ(engine.order(), (std::vector<std::int32_t>{kCatAccount, kCatFilter, kCatRss}));
  ASSERT_EQ(engine.threads().size(), 3u);
  EXPECT_NE(engine.threads()[0], std::this_thread::get_id());
  EXPECT_NE(first, nullptr);
}

TEST(EventDispatcherTest, CancelRunsAfterThePostAndReportsTheEnginesAnswer) {
  RecordingReporter engine;
  EventDispatcher dispatcher(engine);
  const IEvent* handle = dispatcher.Post(std::make_unique<EventListEmail>());
  std::atomic<Result> answer{S_OK};
  dispatcher.Cancel(handle, [&answer](Result result) { answer.store(result); });
  dispatcher.AwaitIdle();
  EXPECT_EQ(engine.cancelled(), std::vector<const IEvent*>{handle});
  EXPECT_EQ(answer.load(), E_CANCEL_REFUSED);
  EXPECT_EQ(engine.order().size(), 1u);
}

TEST(EventDispatcherTest, NothingReachesTheEngineAfterTheLastTask) {
  RecordingReporter engine;
  std::atomic<int> freed{0};
  std::atomic<bool> lastRan{false};
  {
    EventDispatcher dispatcher(engine);
    dispatcher.Post(std::make_unique<EventFetchAccount>());
    dispatcher.Finish([&lastRan] { lastRan = true; });
    // Queued after Finish: the event must be destroyed without reaching the engine, which `freed`
    // shows.
    dispatcher.Post(std::make_unique<CountedEvent>(freed));
    bool ran = false;
    dispatcher.Run([&ran] { ran = true; });
    dispatcher.AwaitIdle();
    EXPECT_TRUE(lastRan);
    EXPECT_FALSE(ran);
    EXPECT_EQ(freed.load(), 1);  // freed unposted
  }
  EXPECT_EQ(engine.order(), std::vector<std::int32_t>{kCatAccount});
}

TEST(EventDispatcherTest, DestructionRunsWhatIsStillQueued) {
  RecordingReporter engine;
  std::atomic<int> runs{0};
  {
    // No AwaitIdle here: leaving the scope has to run all 20 tasks, and `runs` outlives it to be
    // counted.
    EventDispatcher dispatcher(engine);
    for (int i = 0; i < 20; ++i) dispatcher.Run([&runs] { ++runs; });
  }
  EXPECT_EQ(runs.load(), 20);
}

}  // namespace
}  // namespace orv
