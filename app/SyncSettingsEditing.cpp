/*
 * Sorts an edit by what it touches and provides the two ways to carry it out. The caller compares
 * first, then either stores the edit directly or sends the event built here, which leaves the
 * stored settings alone.
 */
#include "app/SyncSettingsEditing.h"

#include "config/SettingsChange.h"
#include "events/Events.h"

namespace orv {

SyncEdit CompareSyncSettings(const SyncConfig& stored, const SyncConfig& edited) {
  // Checked first, so an edit that changes both the download and the clean time goes to the
  // service as a whole.
  if (edited.download != stored.download || edited.validTime != stored.validTime) {
    return SyncEdit::kService;
  }
  if (edited.cleanTime != stored.cleanTime || edited.saveSent != stored.saveSent ||
      edited.chooseAccountWhenSending != stored.chooseAccountWhenSending) {
    return SyncEdit::kLocal;
  }
  return SyncEdit::kNothing;
}

SyncEdit CompareWorkingTime(const SyncConfig& stored, const SyncConfig& edited) {
  const bool same = edited.allDay == stored.allDay && edited.workingDays == stored.workingDays &&
                    edited.startTime == stored.startTime && edited.endTime == stored.endTime;
  return same ? SyncEdit::kNothing : SyncEdit::kService;
}

bool WorkingHoursDiffer(const SyncConfig& edited) { return edited.startTime != edited.endTime; }

Result StoreSyncSettings(Settings& settings, const std::string& programDirectory,
                         const SyncConfig& edited) {
  return ChangeSettings(settings, programDirectory, [&](SettingsEdit& edit) {
    // Replaces the whole structure, working time included, so `edited` must start as a copy of the
    // stored settings.
    edit->sync = edited;
    edit.Save({SettingsFile::kConfig});
  });
}

std::unique_ptr<IEvent> SyncSettingsUpdate(SyncConfig edited, WindowHandle window) {
  return std::make_unique<EventUpdateSyncConfig>(std::move(edited), window);
}

}  // namespace orv
