/*
 * Checks single field values and stores a confirmed edit of the system settings. Storing only
 * reports which reception switch is due; the caller passes that on to SwitchReception, which
 * starts or stops the service. The start-up entry and the save have separate results, and a
 * failure of the entry does not hold back the save.
 */
#include "app/SystemSettingsEditing.h"

#include <algorithm>
#include <cctype>

#include "config/SettingsChange.h"

namespace orv {

bool IsPowerPercent(std::int32_t percent) {
  return percent >= 10 && percent <= 50 && percent % 10 == 0;
}

bool IsReceiveFrequency(std::int32_t minutes) {
  return minutes == kPushFrequency || minutes == 10 || minutes == 30 || minutes == 60 ||
         minutes == 120;
}

std::int32_t ShownReceiveFrequency(std::int32_t stored) {
  return IsReceiveFrequency(stored) ? stored : 120;
}

bool IsSoundFilePath(const std::string& utf8) {
  constexpr std::string_view kSuffix = ".wav";
  // The name must be longer than the suffix: ".wav" alone is refused, and the iterator subtraction
  // below stays inside the string.
  if (utf8.size() <= kSuffix.size() || utf8.size() > kRingFileLimit) return false;
  return std::equal(
      kSuffix.begin(), kSuffix.end(), utf8.end() - kSuffix.size(),
      [](char wanted, char c) { return std::tolower(static_cast<unsigned char>(c)) == wanted; });
}

SystemEditOutcome StoreSystemSettings(Settings& settings, const std::string& programDirectory,
                                      const SystemConfig& edited, const StartupProgram& program) {
  SystemEditOutcome outcome;
  outcome.startupEntryWritten =
      edited.autostart ? CreateStartupShortcut(programDirectory, program) : DeleteStartupShortcut();
  outcome.saved = ChangeSettings(settings, programDirectory, [&](SettingsEdit& edit) {
    // Only the screen's fields change: what a login changed meanwhile (the
    // first-login mark, for one) stays.
    SystemConfig& stored = edit->system;
    // Must run before noopInterval is overwritten below. A stored 45 is shown as 120, so
    // confirming 120 asks for no switch, though 120 then replaces the 45. Going from 30 to 60 does
    // ask for the stop.
    if (edited.noopInterval != ShownReceiveFrequency(stored.noopInterval)) {
      outcome.reception = edited.noopInterval == kPushFrequency ? ReceptionSwitch::kStartPush
                                                                : ReceptionSwitch::kStopForPolling;
    }
    stored.alertType = edited.alertType;
    stored.connectType = edited.connectType;
    stored.noopInterval = edited.noopInterval;
    stored.powerLimit = edited.powerLimit;
    stored.powerPercent = edited.powerPercent;
    stored.customRing = edited.customRing;
    stored.autoLogin = edited.autoLogin;
    stored.autostart = edited.autostart;
    if (!edited.ringFile.empty()) stored.ringFile = edited.ringFile;
    edit.Save({SettingsFile::kConfig});
  });
  return outcome;
}

Result SwitchReception(IApplication& app, ReceptionSwitch reception) {
  switch (reception) {
    case ReceptionSwitch::kStartPush:
      return app.StartService();
    case ReceptionSwitch::kStopForPolling:
      return app.StopService(false);
    case ReceptionSwitch::kNone:
      break;
  }
  return S_OK;
}

}  // namespace orv
