// The control commands of the settings screens: the sync settings, the
// working time and the system settings, shown and changed as their screens
// change them (app/SyncSettingsEditing, app/SystemSettingsEditing).
#include <filesystem>

#include "app/SyncSettingsEditing.h"
#include "app/SystemSettingsEditing.h"
#include "headless/ControlHandlers.h"
#include "headless/ControlSupport.h"

namespace orv::control {
namespace {

constexpr const char* kDownloads[] = {"headers only", "headers and body", "whole mail"};
constexpr const char* kValidTimes[] = {"within a day", "within three days", "within a week",
                                       "all mail"};
constexpr const char* kCleanTimes[] = {"kept a day", "kept three days", "kept a week",
                                       "kept a month", "kept for good"};
constexpr const char* kDays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
constexpr const char* kAlerts[] = {"ring", "vibrate", "both", "silent"};
constexpr const char* kNetworks[] = {"CMNET", "CMWAP"};

const char* Meaning(const char* const* names, ChoiceRange range, std::int32_t value) {
  return range.Holds(value) ? names[value - range.first] : "unknown";
}

// A number of the range, or one of its names.
bool SetChoice(const std::string& text, ChoiceRange range, const char* const* names,
               std::int32_t& value) {
  for (std::int32_t v = range.first; v <= range.last; ++v) {
    if (text == names[v - range.first]) {
      value = v;
      return true;
    }
  }
  std::int32_t number = 0;
  if (!ParseNumber(text, number) || !range.Holds(number)) return false;
  value = number;
  return true;
}

std::string DayList(std::int32_t bits) {
  std::string list;
  for (int day = 0; day < 7; ++day) {
    if ((bits & WorkingDayBit(day)) != 0)
      list += (list.empty() ? "" : ",") + std::string(kDays[day]);
  }
  return list.empty() ? "none" : list;
}

bool ParseDays(const std::string& text, std::int32_t& bits) {
  bits = 0;
  if (text == "none") return true;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string name = text.substr(start, comma - start);
    int day = 0;
    while (day < 7 && name != kDays[day]) ++day;
    if (day == 7) return false;
    bits |= WorkingDayBit(day);
    start = comma + 1;
  }
  return true;
}

// "show" or "set KEY=VALUE...": the words after "set", or a usage reply.
std::optional<Reply> ShowOrSet(const Arguments& arguments, bool& show) {
  const std::vector<std::string>& words = arguments.words;
  show = words.size() == 1 && words[0] == "show";
  if (show || (!words.empty() && words[0] == "set")) return std::nullopt;
  return UsageReply("expected show, or set KEY=VALUE...");
}

std::vector<std::string> Assignments(const Arguments& arguments) {
  return {arguments.words.begin() + 1, arguments.words.end()};
}

const std::vector<Setting<SyncConfig>>& SyncKeys() {
  static const std::vector<Setting<SyncConfig>> keys = {
      {"download", "1 (headers only), 2 (headers and body) or 3 (whole mail)",
       [](const std::string& v, SyncConfig& s) {
         return SetChoice(v, kDownloadChoices, kDownloads, s.download);
       }},
      {"valid-time", "1 (a day), 2 (three days), 3 (a week) or 4 (all mail)",
       [](const std::string& v, SyncConfig& s) {
         return SetChoice(v, kValidTimeChoices, kValidTimes, s.validTime);
       }},
      {"clean-time", "1 (a day), 2 (three days), 3 (a week), 4 (a month) or 5 (for good)",
       [](const std::string& v, SyncConfig& s) {
         return SetChoice(v, kCleanTimeChoices, kCleanTimes, s.cleanTime);
       }},
      {"save-sent", "yes or no",
       [](const std::string& v, SyncConfig& s) { return ParseYesNo(v, s.saveSent); }},
      {"select-account", "yes or no",
       [](const std::string& v, SyncConfig& s) {
         return ParseYesNo(v, s.chooseAccountWhenSending);
       }},
  };
  return keys;
}

const std::vector<Setting<SyncConfig>>& WorkingTimeKeys() {
  static const std::vector<Setting<SyncConfig>> keys = {
      {"all-day", "yes or no",
       [](const std::string& v, SyncConfig& s) {
         bool on = false;
         if (!ParseYesNo(v, on)) return false;
         s.allDay = on ? 1 : 0;
         return true;
       }},
      {"days", "a list of sun, mon, tue, wed, thu, fri, sat (comma-separated), or none",
       [](const std::string& v, SyncConfig& s) { return ParseDays(v, s.workingDays); }},
      {"start", "HH:MM",
       [](const std::string& v, SyncConfig& s) { return ParseClockTime(v, s.startTime); }},
      {"end", "HH:MM",
       [](const std::string& v, SyncConfig& s) { return ParseClockTime(v, s.endTime); }},
  };
  return keys;
}

const std::vector<Setting<SystemConfig>>& SystemKeys() {
  static const std::vector<Setting<SystemConfig>> keys = {
      {"alert", "ring, vibrate, both or silent (0 to 3)",
       [](const std::string& v, SystemConfig& s) {
         return SetChoice(v, kAlertChoices, kAlerts, s.alertType);
       }},
      {"custom-ring", "yes or no",
       [](const std::string& v, SystemConfig& s) { return ParseYesNo(v, s.customRing); }},
      {"ring-file", "the path of a WAVE file (*.wav) of at most 128 bytes",
       [](const std::string& v, SystemConfig& s) {
         std::error_code error;
         if (!IsSoundFilePath(v) || !std::filesystem::is_regular_file(v, error)) return false;
         s.ringFile = v;
         return true;
       }},
      {"network", "CMNET or CMWAP",
       [](const std::string& v, SystemConfig& s) {
         return SetChoice(v, kNetworkChoices, kNetworks, s.connectType);
       }},
      {"autostart", "yes or no",
       [](const std::string& v, SystemConfig& s) { return ParseYesNo(v, s.autostart); }},
      {"auto-login", "yes or no",
       [](const std::string& v, SystemConfig& s) { return ParseYesNo(v, s.autoLogin); }},
      {"power-protection", "yes or no",
       [](const std::string& v, SystemConfig& s) { return ParseYesNo(v, s.powerLimit); }},
      {"power-percent", "10, 20, 30, 40 or 50",
       [](const std::string& v, SystemConfig& s) {
         std::int32_t percent = 0;
         if (!ParseNumber(v, percent) || !IsPowerPercent(percent)) return false;
         s.powerPercent = percent;
         return true;
       }},
      {"frequency", "push, or 10, 30, 60 or 120 (minutes between polls)",
       [](const std::string& v, SystemConfig& s) {
         std::int32_t minutes = kPushFrequency;
         if (v != "push" && (!ParseNumber(v, minutes) || !IsReceiveFrequency(minutes))) {
           return false;
         }
         s.noopInterval = minutes;
         return true;
       }},
  };
  return keys;
}

Reply ShowSync(const SyncConfig& sync) {
  Reply reply = Reply::Done();
  reply.Number("download", sync.download, Meaning(kDownloads, kDownloadChoices, sync.download))
      .Number("valid-time", sync.validTime, Meaning(kValidTimes, kValidTimeChoices, sync.validTime))
      .Number("clean-time", sync.cleanTime, Meaning(kCleanTimes, kCleanTimeChoices, sync.cleanTime))
      .Flag("save-sent", sync.saveSent)
      .Flag("select-account", sync.chooseAccountWhenSending);
  return reply;
}

Reply ShowWorkingTime(const SyncConfig& sync) {
  Reply reply = Reply::Done();
  reply.Flag("all-day", sync.allDay != 0)
      .Text("days", DayList(sync.workingDays))
      .Text("start", ClockTimeText(sync.startTime))
      .Text("end", ClockTimeText(sync.endTime));
  return reply;
}

Reply ShowSystem(const SystemConfig& system) {
  Reply reply = Reply::Done();
  const std::int32_t frequency = ShownReceiveFrequency(system.noopInterval);
  reply.Text("alert", Meaning(kAlerts, kAlertChoices, system.alertType))
      .Flag("custom-ring", system.customRing)
      .Text("ring-file", system.ringFile)
      .Text("network", Meaning(kNetworks, kNetworkChoices, system.connectType))
      .Flag("autostart", system.autostart)
      .Flag("auto-login", system.autoLogin)
      .Flag("power-protection", system.powerLimit)
      .Number("power-percent", system.powerPercent)
      .Text("frequency", frequency == kPushFrequency ? "push" : std::to_string(frequency),
            frequency == kPushFrequency ? "" : "minutes between polls");
  return reply;
}

// The service's answer to an update of the sync record.
Reply UpdateSync(Context& context, const SyncConfig& edited) {
  const auto report = context.RunEvent(
      [&edited](WindowHandle window) { return SyncSettingsUpdate(edited, window); });
  return ReportReply(report, "changed", "the change failed");
}

}  // namespace

Reply RunSync(Context& context, const Arguments& arguments) {
  bool show = false;
  if (auto wrong = ShowOrSet(arguments, show)) return *wrong;
  Settings& settings = context.app().GetSettings();
  const SyncConfig stored = settings.Lock()->sync;
  if (show) return ShowSync(stored);
  SyncConfig edited = stored;
  if (auto wrong = ApplySettings(Assignments(arguments), SyncKeys(), edited)) return *wrong;
  switch (CompareSyncSettings(stored, edited)) {
    case SyncEdit::kNothing:
      return Reply::Done("nothing changed");
    case SyncEdit::kLocal:
      return SaveReply(StoreSyncSettings(settings, context.app().GetProgramDirectory(), edited),
                       "config.xml", "changed");
    case SyncEdit::kService:
      break;
  }
  return UpdateSync(context, edited);
}

Reply RunWorkingTime(Context& context, const Arguments& arguments) {
  bool show = false;
  if (auto wrong = ShowOrSet(arguments, show)) return *wrong;
  const SyncConfig stored = context.app().GetSettings().Lock()->sync;
  if (show) return ShowWorkingTime(stored);
  SyncConfig edited = stored;
  if (auto wrong = ApplySettings(Assignments(arguments), WorkingTimeKeys(), edited)) return *wrong;
  if (!WorkingHoursDiffer(edited)) {
    return Reply::Failed(kExitRefused, "the start time cannot equal the end time; please check");
  }
  if (CompareWorkingTime(stored, edited) == SyncEdit::kNothing) {
    return Reply::Done("nothing changed");
  }
  return UpdateSync(context, edited);
}

Reply RunSystem(Context& context, const Arguments& arguments) {
  bool show = false;
  if (auto wrong = ShowOrSet(arguments, show)) return *wrong;
  IApplication& app = context.app();
  SystemConfig edited = app.GetSettings().Lock()->system;
  if (show) return ShowSystem(edited);
  // As the screen presets its fields: the frequency as its field shows it.
  edited.noopInterval = ShownReceiveFrequency(edited.noopInterval);
  if (auto wrong = ApplySettings(Assignments(arguments), SystemKeys(), edited)) return *wrong;
  const SystemEditOutcome outcome =
      StoreSystemSettings(app.GetSettings(), app.GetProgramDirectory(), edited, context.startup());
  const Result switched = SwitchReception(app, outcome.reception);
  if (!outcome.startupEntryWritten) {
    return Reply::Failed(kExitLocalFile, std::string("the autostart entry could not be ") +
                                             (edited.autostart ? "written" : "removed"));
  }
  if (outcome.saved != S_OK) return SaveReply(outcome.saved, "config.xml", "");
  if (switched != S_OK) {
    // The application's supervision follows the new frequency at its next
    // pass, once the exchange under way has ended.
    return Reply::Done("changed; the service switches within half a minute");
  }
  return Reply::Done("changed");
}

}  // namespace orv::control
