// The sync settings and working-time edits: which changes the service must
// accept, which are only saved here, and the start/end rule.
#include <gtest/gtest.h>

#include "app/SyncSettingsEditing.h"
#include "config/SettingsFiles.h"
#include "events/Events.h"
#include "tests/support/TempDir.h"

namespace orv {
namespace {

TEST(SyncSettingsEditingTest, OnlyTheDownloadAndTheOldMailGoThroughTheService) {
  // Each row changes a fresh copy of the default settings, so its value has to differ from the
  // default to count as an edit. The lambdas capture nothing and so convert to plain function
  // pointers.
  const struct {
    const char* what;
    void (*change)(SyncConfig&);
    SyncEdit expected;
  } cases[] = {
      {"nothing", [](SyncConfig&) {}, SyncEdit::kNothing},
      {"download", [](SyncConfig& s) { s.download = 3; }, SyncEdit::kService},
      {"valid time", [](SyncConfig& s) { s.validTime = 4; }, SyncEdit::kService},
      {"clean time", [](SyncConfig& s) { s.cleanTime = 5; }, SyncEdit::kLocal},
      {"save sent", [](SyncConfig& s) { s.saveSent = false; }, SyncEdit::kLocal},
      {"choose account", [](SyncConfig& s) { s.chooseAccountWhenSending = false; },
       SyncEdit::kLocal},
      {"clean time and download",
       [](SyncConfig& s) {
         // One field that needs the service sends the whole edit there, even if another field
         // alone would only be saved locally.
         s.cleanTime = 1;
         s.download = 1;
       },
       SyncEdit::kService},
  };
  const SyncConfig stored;
  for (const auto& c : cases) {
    SyncConfig edited = stored;
    c.change(edited);
    EXPECT_EQ(CompareSyncSettings(stored, edited), c.expected) << c.what;
  }
}

TEST(SyncSettingsEditingTest, WorkingTimeChangesGoToTheServiceAndEqualTimesAreRefused) {
  const SyncConfig stored;
  SyncConfig edited = stored;
  EXPECT_EQ(CompareWorkingTime(stored, edited), SyncEdit::kNothing);
  // Days count from Sunday as 0, and day d has bit 6 - d: day 1 gives 0x20 and day 2 gives 0x10,
  // together 0x30.
  edited.workingDays = WorkingDayBit(1) | WorkingDayBit(2);
  EXPECT_EQ(edited.workingDays, 0x30);
  EXPECT_EQ(CompareWorkingTime(stored, edited), SyncEdit::kService);
  // All day chosen with both pickers at 09:00: still refused.
  edited.allDay = 1;
  // Times are minutes after midnight: 540 is 9 * 60, or 09:00. One minute of difference is enough
  // to pass.
  edited.startTime = edited.endTime = 540;
  EXPECT_FALSE(WorkingHoursDiffer(edited));
  edited.endTime = 541;
  EXPECT_TRUE(WorkingHoursDiffer(edited));
}

TEST(SyncSettingsEditingTest, ALocalEditIsSavedAndAServiceEditCarriesTheWholeCopy) {
  test::TempDir dir;
  Settings settings;
  SyncConfig edited;
  edited.saveSent = false;
  // Saves at once, without an event; the file is then loaded into separate data to prove it.
  ASSERT_EQ(StoreSyncSettings(settings, dir.path(), edited), S_OK);
  SettingsData saved;
  ASSERT_TRUE(LoadConfig(dir.path(), saved));
  EXPECT_FALSE(saved.sync.saveSent);
  edited.download = 3;
  // The event takes all of the edited settings, so the saveSent that was saved locally before
  // travels along with the new download value.
  const std::unique_ptr<IEvent> event = SyncSettingsUpdate(edited, 42);
  const auto& update = static_cast<const EventUpdateSyncConfig&>(*event);
  EXPECT_EQ(update.sync.download, 3);
  EXPECT_FALSE(update.sync.saveSent);
  EXPECT_EQ(update.window, 42u);
}

}  // namespace
}  // namespace orv
