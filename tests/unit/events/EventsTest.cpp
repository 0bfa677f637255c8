/*
 * Pins the numbers that events carry once their constructors have run. One test body runs for
 * every row of a table: the row's factory builds the event, which is then read through IEvent, as
 * code that does not know the concrete type would see it. The expected values are plain numbers
 * rather than the named constants, so changing a constant fails here too. Two further tests cover
 * what the three numbers do not tell: the kind of a mail fetch and the window of a reportable
 * event.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "events/Events.h"

namespace orv {
namespace {

// Holds a factory instead of an event because the test framework copies its parameters and a
// unique_ptr cannot be copied.
struct EventCase {
  const char* name;
  std::function<std::unique_ptr<IEvent>()> make;
  std::int32_t category;
  std::int32_t operation;
  std::int32_t priority;
};

class EventsTest : public ::testing::TestWithParam<EventCase> {};

// The operation factory picks the operation by category and operation, and
// the queue orders by priority: a wrong number runs the wrong request.
TEST_P(EventsTest, CarriesItsCategoryOperationAndPriority) {
  const std::unique_ptr<IEvent> event = GetParam().make();
  EXPECT_EQ(event->category, GetParam().category);
  EXPECT_EQ(event->operation, GetParam().operation);
  EXPECT_EQ(event->priority, GetParam().priority);
}

// T is named by the caller and Args are deduced. The arguments are captured by value, so they
// outlive the table's temporaries; the rows pass std::string because a bare literal would be kept
// only as a pointer.
template <class T, class... Args>
std::function<std::unique_ptr<IEvent>()> Make(Args... args) {
  return [=] { return std::unique_ptr<IEvent>(new T(args...)); };
}

// Category and operation do not fix the priority. EventListEmail is 1, 3 in both its rows, but has
// priority 2 when built without arguments and 3 when given kPriorityNormal; EventFetchNewEmail and
// EventFetchEmailBody share 1, 4 with priorities 1 and 3. The names become part of the test names,
// so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, EventsTest,
    ::testing::Values(
        EventCase{"Login", Make<EventLogin>(UserRecord{}), 0, 1, 4},
        EventCase{"Register", Make<EventRegister>(std::string("u"), std::string("p")), 0, 2, 3},
        EventCase{"Noop", Make<EventNoop>(), 0, 8, 3},
        EventCase{"Profile", Make<EventProfile>(ProfileRecord{}), 0, 9, 3},
        EventCase{"VerifyUser", Make<EventVerifyUser>(std::string("t")), 0, 11, 3},
        EventCase{"PushedList", Make<EventListEmail>(), 1, 3, 2},
        EventCase{"ListFromMenu", Make<EventListEmail>(kPriorityNormal, WindowHandle{7}), 1, 3, 3},
        EventCase{"FetchNewEmailFromList", Make<EventFetchNewEmail>(std::string("m"), false), 1, 4,
                  1},
        EventCase{"FetchEmailBody",
                  Make<EventFetchEmailBody>(std::string("m"), std::string("e"), 0u, 10u), 1, 4, 3},
        EventCase{"SendEmail", Make<EventSendEmail>(std::string("e")), 1, 5, 3},
        EventCase{"FetchAccount", Make<EventFetchAccount>(), 2, 4, 3},
        EventCase{"DeleteAccount", Make<EventDeleteAccount>(std::string("a")), 2, 7, 3},
        EventCase{"UpdateFilter", Make<EventUpdateFilter>(SenderFilter{}), 3, 6, 3},
        EventCase{"UpdateSyncConfig", Make<EventUpdateSyncConfig>(SyncConfig{}), 4, 6, 3},
        EventCase{"FetchPim", Make<EventFetchPim>(0, 1), 5, 4, 3},
        EventCase{"UpdatePassWord", Make<EventUpdatePassWord>(std::string("p")), 6, 6, 3},
        EventCase{"FetchMailConfig", Make<EventFetchMailConfig>(std::string("a@b")), 7, 4, 3},
        EventCase{"FetchAccountStatus", Make<EventFetchAccountStatus>(), 8, 4, 3},
        EventCase{"ErrorReport", Make<EventErrorReport>(std::string("d"), 1), 11, 5, 3},
        EventCase{"UpdateRss", Make<EventUpdateRss>(std::vector<std::string>{}), 12, 6, 3},
        EventCase{"FetchMailBox", Make<EventFetchMailBox>(), 13, 4, 3},
        EventCase{"UpdateSMS", Make<EventUpdateSMS>(), 14, 6, 3},
        EventCase{"UpdateNewsFlash", Make<EventUpdateNewsFlash>(NewsFlashSubscription{}), 15, 6,
                  3}),
    [](const auto& info) { return std::string(info.param.name); });

// New mail and mail bodies share category 1 and operation 4 in the table above, so only the fetch
// kind tells these requests apart.
TEST(EventFetchEmailTest, KindChoosesTheFetchOperation) {
  EXPECT_EQ(EventFetchNewEmail("m", true).GetFetchKind(), 4);
  EXPECT_EQ(EventFetchEmailBody("m", "e", 0, 1).GetFetchKind(), 5);
  EXPECT_EQ(EventFetchEmailAttach("m", "e", 1, 0, 1, 0).GetFetchKind(), 6);
}

TEST(EventFetchEmailTest, ReportableEventsGiveTheirWindow) {
  EXPECT_EQ(EventFetchFilter(WindowHandle{42}).GetWindow(), WindowHandle{42});
  // Built without a handle, the event reports window 0.
  EXPECT_EQ(EventLogin(UserRecord{}).GetWindow(), WindowHandle{0});
}

}  // namespace
}  // namespace orv
