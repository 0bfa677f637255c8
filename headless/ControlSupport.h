// What the control commands share: KEY=VALUE words applied to a record,
// the values they take (yes/no, numbers, HH:MM), and the replies for an
// event's report and a save.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "events/IEvent.h"
#include "headless/ControlContext.h"
#include "headless/ControlReply.h"
#include "platform/ResultCodes.h"

namespace orv::control {

[[nodiscard]] bool ParseYesNo(const std::string& text, bool& value);
[[nodiscard]] bool ParseNumber(const std::string& text, std::int32_t& value);
// "HH:MM" (00:00 to 23:59) as minutes after midnight.
[[nodiscard]] bool ParseClockTime(const std::string& text, std::int32_t& minutes);
std::string ClockTimeText(std::int32_t minutes);
const char* YesNo(bool on);

// One key of a "set" command: what it takes (for the message), and how a
// value goes into the record (false: not a value it takes).
template <class Record>
struct Setting {
  const char* key;
  const char* takes;
  std::function<bool(const std::string& value, Record& record)> set;
};

Reply UsageReply(const std::string& message);

template <class Record>
std::string KeyList(const std::vector<Setting<Record>>& settings) {
  std::string list;
  for (const Setting<Record>& setting : settings)
    list += (list.empty() ? "" : ", ") + std::string(setting.key);
  return list;
}

// Applies every KEY=VALUE of `words` to `record`; at least one is needed.
// A usage reply for a word that is no assignment, an unknown key or a
// value the key does not take.
template <class Record>
std::optional<Reply> ApplySettings(const std::vector<std::string>& words,
                                   const std::vector<Setting<Record>>& settings, Record& record) {
  if (words.empty()) return UsageReply("set needs at least one KEY=VALUE");
  for (const std::string& word : words) {
    const std::size_t equals = word.find('=');
    const std::string key = word.substr(0, equals);
    const Setting<Record>* found = nullptr;
    for (const Setting<Record>& setting : settings) {
      if (key == setting.key) found = &setting;
    }
    if (equals == std::string::npos || found == nullptr) {
      return UsageReply("unknown setting \"" + key + "\"; the keys: " + KeyList(settings));
    }
    if (!found->set(word.substr(equals + 1), record)) {
      return UsageReply(key + " takes " + found->takes);
    }
  }
  return std::nullopt;
}

// A report's reply: `done` for success; the service's failure with its
// code; the client closing before the report came.
Reply ReportReply(const std::optional<Result>& report, const std::string& done,
                  const std::string& failed);
// Posts an event that a procedure built for no window, with the command's
// own window so that its report comes back, and waits for the report (as
// Context::RunEvent).
std::optional<Result> RunBuiltEvent(Context& context, std::unique_ptr<IEvent> event);
// A save's reply: `done`, or the file that could not be written.
Reply SaveReply(Result saved, const std::string& file, const std::string& done);

}  // namespace orv::control
