// The sync settings and the working time as their screens and the control
// command edit them: the values each field takes, the check of the working
// hours, and what a confirmed edit leads to (nothing, a local save, or an
// update the service must accept first).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "config/Settings.h"
#include "events/IEvent.h"
#include "platform/MessageRegistry.h"
#include "platform/ResultCodes.h"

namespace orv {

// The choices of the drop-down fields, from the first to the last value.
struct ChoiceRange {
  std::int32_t first;
  std::int32_t last;
  bool Holds(std::int32_t value) const { return value >= first && value <= last; }
};
inline constexpr ChoiceRange kDownloadChoices{1, 3};   // headers, headers and body, whole mail
inline constexpr ChoiceRange kValidTimeChoices{1, 4};  // a day, three days, a week, all mail
inline constexpr ChoiceRange kCleanTimeChoices{1, 5};  // a day, three days, a week, a month, keep

// The working-day bit of `day` (0 Sunday ... 6 Saturday): Sunday 0x40,
// Saturday 0x01.
constexpr std::int32_t WorkingDayBit(int day) { return 1 << (6 - day); }
inline constexpr std::int32_t kMinutesPerDay = 24 * 60;

// What a confirmed edit of the sync settings leads to.
enum class SyncEdit {
  kNothing,  // nothing differs: the screen closes
  kLocal,    // only settings the service does not apply: saved here
  kService,  // the download or the fetched old mail differ: the service is told first
};

// Compares the sync settings screen's values in `edited` with `stored`.
SyncEdit CompareSyncSettings(const SyncConfig& stored, const SyncConfig& edited);

// The working-time screen's values (all day, the days, both times) in
// `edited` against `stored`: kNothing or kService.
SyncEdit CompareWorkingTime(const SyncConfig& stored, const SyncConfig& edited);

// The working time's one rule: the start may not equal the end, whether or
// not the whole day is chosen.
[[nodiscard]] bool WorkingHoursDiffer(const SyncConfig& edited);

// kLocal: `edited` replaces the stored sync settings and config.xml is
// saved; the save's result.
[[nodiscard]] Result StoreSyncSettings(Settings& settings, const std::string& programDirectory,
                                       const SyncConfig& edited);

// kService: the update that carries `edited` and reports to `window`; the
// stored settings take it once the service accepted it.
std::unique_ptr<IEvent> SyncSettingsUpdate(SyncConfig edited, WindowHandle window);

}  // namespace orv
