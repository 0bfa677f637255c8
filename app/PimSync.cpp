/*
 * One table ties each kind of entry to its command word, its two settings and its two counters,
 * and the word lookups, the save and the reading of the counts all go through it. Saving the
 * choices resets the counters, the events carry a kind's number and rule, and PimRun decides which
 * arriving results are told.
 */
#include "app/PimSync.h"

#include "config/SettingsChange.h"
#include "events/Events.h"

namespace orv {
namespace {

// Pointers to members let one loop read or write the same field for each kind without a switch.
struct KindFields {
  PimKind kind;
  const char* word;
  std::int32_t SystemConfig::*direction;
  std::int32_t SystemConfig::*rule;
  std::int32_t PimSyncCounts::*uploaded;
  std::int32_t PimSyncCounts::*downloaded;
};

// FieldsOf indexes this table by the kind's number, so the rows must stay in the order of the
// PimKind values.
constexpr std::array<KindFields, 3> kFields{{
    {PimKind::kContacts, "contacts", &SystemConfig::contactsSync, &SystemConfig::contactsClash,
     &PimSyncCounts::contactsSent, &PimSyncCounts::contactsReceived},
    {PimKind::kAppointments, "calendar", &SystemConfig::calendarSync, &SystemConfig::calendarClash,
     &PimSyncCounts::appointmentsSent, &PimSyncCounts::appointmentsReceived},
    {PimKind::kTasks, "tasks", &SystemConfig::taskSync, &SystemConfig::taskClash,
     &PimSyncCounts::tasksSent, &PimSyncCounts::tasksReceived},
}};

const KindFields& FieldsOf(PimKind kind) { return kFields[static_cast<std::size_t>(kind)]; }

}  // namespace

const char* PimKindWord(PimKind kind) { return FieldsOf(kind).word; }

// The match is exact and case-sensitive; an unknown word gives nullopt.
std::optional<PimKind> PimKindOfWord(const std::string& word) {
  for (const KindFields& fields : kFields) {
    if (word == fields.word) return fields.kind;
  }
  return std::nullopt;
}

PimChoices PimChoicesOf(const SystemConfig& system) {
  PimChoices choices;
  for (const KindFields& fields : kFields) {
    choices[static_cast<std::size_t>(fields.kind)] = {system.*fields.direction,
                                                      system.*fields.rule};
  }
  return choices;
}

bool PimChoicesValid(const PimChoices& choices) {
  for (const PimChoice& choice : choices) {
    if (choice.direction < 0 || choice.direction > kPimLastDirection) return false;
    if (choice.rule < 0 || choice.rule > kPimLastRule) return false;
  }
  return true;
}

// Stores the numbers as they come; the range test is PimChoicesValid, a separate call.
Result StorePimChoices(Settings& settings, const std::string& programDirectory,
                       const PimChoices& choices) {
  return ChangeSettings(settings, programDirectory, [&](SettingsEdit& edit) {
    for (const KindFields& fields : kFields) {
      const PimChoice& choice = choices[static_cast<std::size_t>(fields.kind)];
      edit->system.*fields.direction = choice.direction;
      edit->system.*fields.rule = choice.rule;
    }
    // A fresh record also covers settings that had no counters yet.
    edit->pimCounts = std::make_unique<PimSyncCounts>(PimSyncCounts{-1, -1, -1, -1, -1, -1});
    edit.Save({SettingsFile::kConfig});
  });
}

std::unique_ptr<IEvent> PimSyncEvent(PimKind kind, const PimChoice& choice, WindowHandle window) {
  const auto number = static_cast<std::int32_t>(kind);
  // Direction 0 fetches; 1 uploads with the flag false; 2 uploads with it true, which asks for the
  // download afterwards.
  if (choice.direction == 0) return std::make_unique<EventFetchPim>(number, choice.rule, window);
  return std::make_unique<EventUpdatePim>(number, choice.rule, choice.direction == 2, window);
}

std::vector<PimCount> PimCountsOf(Settings& settings) {
  std::vector<PimCount> counts;
  auto s = settings.Lock();
  if (!s->pimCounts) return counts;
  for (const KindFields& fields : kFields) {
    const std::int32_t up = *s->pimCounts.*fields.uploaded;
    const std::int32_t down = *s->pimCounts.*fields.downloaded;
    // A count of 0 is listed, since only -1 means that the direction did not run.
    if (up != -1) counts.push_back({fields.kind, true, up});
    if (down != -1) counts.push_back({fields.kind, false, down});
  }
  return counts;
}

void PimRun::Begin(bool allKinds) {
  allKinds_ = allKinds;
  received_ = 0;
}

bool PimRun::TakeResult() {
  if (!allKinds_) return true;
  // With three kinds the first two results return false and the third true; the reset below makes
  // a later result count as a single one.
  if (++received_ < static_cast<int>(kPimKinds.size())) return false;
  allKinds_ = false;
  received_ = 0;
  return true;
}

}  // namespace orv
