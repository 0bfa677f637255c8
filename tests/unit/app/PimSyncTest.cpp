// The synchronisation of contacts, appointments and tasks: the event each
// direction asks for, the saved choices with the counters cleared, the
// counts that ran, and a run of all three kinds telling only its third
// result.
#include <gtest/gtest.h>

#include "app/PimSync.h"
#include "config/SettingsFiles.h"
#include "events/Events.h"
#include "tests/support/TempDir.h"

namespace orv {
namespace {

TEST(PimSyncTest, EachDirectionPostsItsEventWithTheConflictRule) {
  const struct {
    std::int32_t direction;
    std::int32_t operation;
    bool followUp;
  } cases[] = {{0, kOpFetch, false}, {1, kOpUpdate, false}, {2, kOpUpdate, true}};
  for (const auto& c : cases) {
    const std::unique_ptr<IEvent> event = PimSyncEvent(PimKind::kTasks, {c.direction, 2}, 7);
    ASSERT_EQ(event->category, kCatPim) << c.direction;
    ASSERT_EQ(event->operation, c.operation) << c.direction;
    if (c.operation == kOpFetch) {
      const auto& fetch = static_cast<const EventFetchPim&>(*event);
      EXPECT_EQ(fetch.kind, 2);
      EXPECT_EQ(fetch.syncMode, 2);
      EXPECT_EQ(fetch.window, 7u);
    } else {
      const auto& update = static_cast<const EventUpdatePim&>(*event);
      EXPECT_EQ(update.kind, 2);
      EXPECT_EQ(update.syncMode, 2);
      EXPECT_EQ(update.followUp, c.followUp) << c.direction;
      EXPECT_EQ(update.window, 7u);
    }
  }
}

TEST(PimSyncTest, StoredChoicesAreSavedAndClearEveryCounter) {
  test::TempDir dir;
  Settings settings;
  settings.Lock()->pimCounts = std::make_unique<PimSyncCounts>(PimSyncCounts{1, 2, 3, 4, 5, 6});
  const PimChoices choices{{{2, 1}, {1, 2}, {0, 0}}};
  ASSERT_TRUE(PimChoicesValid(choices));
  ASSERT_EQ(StorePimChoices(settings, dir.path(), choices), S_OK);
  EXPECT_TRUE(PimCountsOf(settings).empty());
  SettingsData saved;
  ASSERT_TRUE(LoadConfig(dir.path(), saved));
  EXPECT_EQ(PimChoicesOf(saved.system), choices);
  EXPECT_EQ(saved.system.contactsSync, 2);
  EXPECT_EQ(saved.system.contactsClash, 1);
  EXPECT_EQ(saved.system.calendarSync, 1);
  EXPECT_EQ(saved.system.calendarClash, 2);
  EXPECT_FALSE(PimChoicesValid({{{3, 0}, {0, 0}, {0, 0}}}));
  EXPECT_FALSE(PimChoicesValid({{{0, 0}, {0, -1}, {0, 0}}}));
}

TEST(PimSyncTest, CountsThatRanComeInTheirOrder) {
  Settings settings;
  settings.Lock()->pimCounts = std::make_unique<PimSyncCounts>(PimSyncCounts{-1, 3, 0, -1, 12, 1});
  const std::vector<PimCount> expected = {{PimKind::kContacts, false, 3},
                                          {PimKind::kAppointments, true, 0},
                                          {PimKind::kTasks, true, 12},
                                          {PimKind::kTasks, false, 1}};
  EXPECT_EQ(PimCountsOf(settings), expected);
}

TEST(PimSyncTest, KindsHaveTheirWords) {
  for (PimKind kind : kPimKinds) EXPECT_EQ(PimKindOfWord(PimKindWord(kind)), kind);
  EXPECT_EQ(PimKindOfWord("calendar"), PimKind::kAppointments);
  EXPECT_EQ(PimKindOfWord("all"), std::nullopt);
}

TEST(PimSyncTest, ARunOfAllThreeKindsTellsOnlyItsThirdResult) {
  PimRun run;
  run.Begin(true);
  EXPECT_FALSE(run.TakeResult());
  EXPECT_FALSE(run.TakeResult());
  EXPECT_TRUE(run.TakeResult());
  EXPECT_FALSE(run.allKinds());
  EXPECT_TRUE(run.TakeResult());  // a later result of a single kind
  // An unfinished run (its first event withdrawn) is forgotten by the next.
  run.Begin(true);
  EXPECT_FALSE(run.TakeResult());
  run.Begin(false);
  EXPECT_TRUE(run.TakeResult());
}

}  // namespace
}  // namespace orv
