// The synchronisation of contacts, appointments and tasks as the PIM screen
// and the control command run it: each kind's direction and conflict rule,
// their save (which also clears the result counters), the event a kind's
// direction asks for, the counts that came back, and the run of all three
// kinds whose results are told once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/Settings.h"
#include "events/IEvent.h"
#include "pim/PimKind.h"
#include "platform/MessageRegistry.h"
#include "platform/ResultCodes.h"

namespace orv {

// The kinds the user synchronises, in their order.
inline constexpr std::array<PimKind, 3> kPimKinds{PimKind::kContacts, PimKind::kAppointments,
                                                  PimKind::kTasks};

// Directions: 0 download from the service, 1 upload from here, 2 both ways
// (upload, then download). Conflict rules: 0 the service wins, 1 the
// client wins, 2 the newer change wins.
inline constexpr std::int32_t kPimLastDirection = 2;
inline constexpr std::int32_t kPimLastRule = 2;

// How one kind is synchronised.
struct PimChoice {
  std::int32_t direction = 0;
  std::int32_t rule = 0;
  bool operator==(const PimChoice&) const = default;
};
using PimChoices = std::array<PimChoice, 3>;  // by the kind's number

// The control command's name of a kind ("contacts", "calendar", "tasks").
const char* PimKindWord(PimKind kind);
std::optional<PimKind> PimKindOfWord(const std::string& word);

PimChoices PimChoicesOf(const SystemConfig& system);
// Every direction and rule within its values.
[[nodiscard]] bool PimChoicesValid(const PimChoices& choices);

// Stores `choices`, saves config.xml and sets every result counter to -1
// (nothing ran yet); the save's result. Every command of the PIM screen
// starts with it.
[[nodiscard]] Result StorePimChoices(Settings& settings, const std::string& programDirectory,
                                     const PimChoices& choices);

// The event `kind`'s direction asks for, reporting to `window`: a fetch for
// a download, an update for an upload (followed by a fetch for both ways),
// each with the kind's conflict rule as its mode.
std::unique_ptr<IEvent> PimSyncEvent(PimKind kind, const PimChoice& choice, WindowHandle window);

// One counter that ran: the kind, uploaded or downloaded, and how many.
struct PimCount {
  PimKind kind;
  bool uploaded;
  std::int32_t count;
  bool operator==(const PimCount&) const = default;
};
// The counters that are not -1, in their order (contacts up, down,
// appointments up, down, tasks up, down); none without counters.
std::vector<PimCount> PimCountsOf(Settings& settings);

// The results of a run, process-wide: a run of all three kinds tells only
// its third result; any other run tells each result.
class PimRun {
 public:
  // A new run; one started before and not finished is forgotten.
  void Begin(bool allKinds);
  // A result arrived: whether it is the one to tell.
  [[nodiscard]] bool TakeResult();
  bool allKinds() const { return allKinds_; }

 private:
  bool allKinds_ = false;
  int received_ = 0;
};

}  // namespace orv
