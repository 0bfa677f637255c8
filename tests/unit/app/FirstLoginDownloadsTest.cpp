/*
 * Checks which downloads follow a first login by posting them to a reporter that keeps the events,
 * then comparing category, operation, priority and window in order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/FirstLoginDownloads.h"
#include "events/Events.h"

namespace orv {
namespace {

// Takes ownership of each posted event, so the events are still alive when the test inspects them.
class KeptEvents final : public IEventReporter {
 public:
  Result PostEvent(std::unique_ptr<IEvent> event) override {
    events.push_back(std::move(event));
    return S_OK;
  }
  Result CancelEvent(const IEvent*) override { return S_OK; }
  void OnOperationResult(Result) override {}
  std::vector<std::unique_ptr<IEvent>> events;
};

TEST(FirstLoginDownloadsTest, PostsTheFourDownloadsInOrderWithTheWindowOnTheSyncSettings) {
  KeptEvents engine;
  ASSERT_EQ(PostFirstLoginDownloads(engine, 42), S_OK);
  ASSERT_EQ(engine.events.size(), 4u);
  const struct {
    std::int32_t category;
    WindowHandle window;
  } expected[] = {{kCatAccount, 0}, {kCatSyncConfig, 42}, {kCatFilter, 0}, {kCatRss, 0}};
  for (std::size_t i = 0; i < 4; ++i) {
    // A cast to a reference throws for an event of another type, which fails the test.
    const auto& event = dynamic_cast<const IReportableEvent&>(*engine.events[i]);
    EXPECT_EQ(event.category, expected[i].category) << i;
    EXPECT_EQ(event.operation, kOpFetch) << i;
    EXPECT_EQ(event.priority, kPriorityNormal) << i;
    EXPECT_EQ(event.GetWindow(), expected[i].window) << i;
  }
}

}  // namespace
}  // namespace orv
