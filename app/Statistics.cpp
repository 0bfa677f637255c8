/*
 * Shows the counters in display units and resets them in pairs; both resets go through one helper,
 * which clears and saves within a single settings change.
 */
#include "app/Statistics.h"

#include "config/SettingsChange.h"

namespace orv {
namespace {

constexpr std::uint64_t kKib = 1024;

template <class Clear>
Result ClearAndSave(Settings& settings, const std::string& dir, Clear&& clear) {
  return ChangeSettings(settings, dir, [&](SettingsEdit& edit) {
    clear(edit->statistics);
    edit.Save({SettingsFile::kStatistic});
  });
}

}  // namespace

StatisticsView ReadStatistics(Settings& settings) {
  // One copy serves all the fields, so the total and its two parts come from the same counter
  // values.
  const TrafficStatistics counts = settings.Lock()->statistics;
  StatisticsView view;
  // 1000 bytes in and 1000 out give a total of 1 KiB, although each part alone shows 0.
  view.totalKib = (counts.fluxIn + counts.fluxOut) / kKib;
  view.receivedKib = counts.fluxIn / kKib;
  view.sentKib = counts.fluxOut / kKib;
  view.mailsReceived = counts.mailIn;
  view.mailsSent = counts.mailOut;
  return view;
}

Result ClearTraffic(Settings& settings, const std::string& programDirectory) {
  return ClearAndSave(settings, programDirectory, [](TrafficStatistics& counts) {
    counts.fluxIn = 0;
    counts.fluxOut = 0;
  });
}

Result ClearMailCounts(Settings& settings, const std::string& programDirectory) {
  return ClearAndSave(settings, programDirectory, [](TrafficStatistics& counts) {
    counts.mailIn = 0;
    counts.mailOut = 0;
  });
}

}  // namespace orv
