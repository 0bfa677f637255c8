/*
 * Checks the order in which EventQueue hands events out and how waiting events are looked up,
 * removed and cleared. The order cases push named events with priorities and pop until the queue
 * returns an entry without an event, then compare the names. The other tests keep a raw pointer to
 * a pushed event as its handle, because pushing moves ownership into the queue.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EventQueue.h"
#include "events/Events.h"

namespace orv {
namespace {

// The address serves only as a name that can be read back after a pop. The priority is set after
// construction, so it replaces whatever the event's constructor chose.
std::unique_ptr<IEvent> Named(const std::string& address, std::int32_t priority) {
  auto event = std::make_unique<EventFetchMailConfig>(address);
  event->priority = priority;
  return event;
}

struct OrderCase {
  // Becomes the last part of the test's name, so it must be unique in the suite and use only
  // letters, digits and underscores, or gtest rejects it.
  const char* name;
  std::vector<std::pair<const char*, std::int32_t>> pushed;
  std::vector<std::string> popped;
};

class EventQueueOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(EventQueueOrderTest, PopsByPriorityNewestFirstAmongEquals) {
  EventQueue queue;
  for (const auto& [name, priority] : GetParam().pushed) queue.push(Named(name, priority));
  std::vector<std::string> order;
  // An entry with a null event marks the empty queue and ends the loop.
  for (auto entry = queue.pop(); entry.event; entry = queue.pop()) {
    // The unchecked cast holds only because Named made each pushed event; another event type here
    // would be undefined behaviour.
    order.push_back(static_cast<EventFetchMailConfig&>(*entry.event).address);
  }
  EXPECT_EQ(order, GetParam().popped);
}

// In the first case a, b and new share priority 3, so the last one pushed leads: new, b, a. Then c
// follows with 2, although it was pushed after a and b.
INSTANTIATE_TEST_SUITE_P(Cases, EventQueueOrderTest,
                         ::testing::Values(OrderCase{"NewThreeGoesFirstAmongTheThrees",
                                                     {{"a", 3}, {"b", 3}, {"c", 2}, {"new", 3}},
                                                     {"new", "b", "a", "c"}},
                                           OrderCase{"LoginBeforeWaitingWork",
                                                     {{"a", 3}, {"b", 3}, {"login", 4}},
                                                     {"login", "b", "a"}},
                                           OrderCase{"PutBackBeforeLogin",
                                                     {{"login", 4}, {"a", 3}, {"retry", 5}},
                                                     {"retry", "login", "a"}},
                                           OrderCase{"LaterPutBackBeforeEarlierOne",
                                                     {{"first", 5}, {"second", 5}},
                                                     {"second", "first"}},
                                           OrderCase{"MailDownloadsLast",
                                                     {{"fetch", 1}, {"list", 2}, {"work", 3}},
                                                     {"work", "list", "fetch"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EventQueueTest, AttemptsTravelWithTheEvent) {
  EventQueue queue;
  EventAttempts attempts;
  attempts.unreadable = 1;
  attempts.transportFailures = 2;
  queue.push(Named("a", 3), attempts);
  const EventQueue::Entry entry = queue.pop();
  ASSERT_TRUE(entry.event);
  EXPECT_EQ(entry.attempts.unreadable, 1);
  EXPECT_EQ(entry.attempts.transportFailures, 2);
  // Left unset above, so it must arrive with its default of 0.
  EXPECT_EQ(entry.attempts.sessionExpired, 0);
  EXPECT_FALSE(queue.pop().event);
  EXPECT_TRUE(queue.empty());
}

TEST(EventQueueTest, RemoveHandsBackThatVeryEventOnly) {
  EventQueue queue;
  auto kept = Named("kept", 3);
  auto gone = Named("gone", 3);
  // Taken before the move, since gone is null afterwards. The event itself stays alive in removed,
  // so the later lookups use a valid address.
  const IEvent* goneHandle = gone.get();
  queue.push(std::move(kept));
  queue.push(std::move(gone));
  std::unique_ptr<IEvent> removed = queue.remove(goneHandle);
  EXPECT_EQ(removed.get(), goneHandle);
  EXPECT_EQ(queue.remove(goneHandle), nullptr);  // no longer waiting: ignored
  EXPECT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue.categoryOf(goneHandle), std::nullopt);
}

// The two PIM events differ in type and stand on either side of the filter event, so the match
// must go by category and must not stop at the first hit.
TEST(EventQueueTest, RemoveCategoryTakesEveryWaitingEventOfIt) {
  EventQueue queue;
  queue.push(std::make_unique<EventFetchPim>(0, 2));
  queue.push(std::make_unique<EventFetchFilter>());
  queue.push(std::make_unique<EventUpdatePim>(1, 2, true));
  const auto removed = queue.removeCategory(kCatPim);
  ASSERT_EQ(removed.size(), 2u);
  for (const auto& event : removed) EXPECT_EQ(event->category, kCatPim);
  const EventQueue::Entry left = queue.pop();
  ASSERT_TRUE(left.event);
  EXPECT_EQ(left.event->category, kCatFilter);
}

TEST(EventQueueTest, CategoryOfAndAnySeeOnlyWaitingEvents) {
  EventQueue queue;
  auto pim = std::make_unique<EventFetchPim>(1, 2);
  const IEvent* handle = pim.get();
  queue.push(std::move(pim));
  EXPECT_EQ(queue.categoryOf(handle), kCatPim);
  EXPECT_TRUE(queue.any([](const IEvent& e) { return e.category == kCatPim; }));
  EXPECT_FALSE(queue.any([](const IEvent& e) { return e.category == kCatMail; }));
  queue.clear();
  EXPECT_TRUE(queue.empty());
  // This predicate accepts whatever it is given, so false proves that no event was visited.
  EXPECT_FALSE(queue.any([](const IEvent&) { return true; }));
}

}  // namespace
}  // namespace orv
