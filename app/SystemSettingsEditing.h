// The system settings as their screen and the control command edit them:
// the values each field takes, the ring tone (a sound file), and what a
// confirmed edit does: the start-up entry written or deleted at once,
// config.xml saved, and a change between push and polling handed to the
// service.
#pragma once

#include <cstdint>
#include <string>

#include "app/IApplication.h"
#include "app/SyncSettingsEditing.h"
#include "config/Settings.h"
#include "device/StartupEntry.h"
#include "platform/ResultCodes.h"

namespace orv {

inline constexpr ChoiceRange kAlertChoices{0, 3};    // ring, vibrate, both, silent
inline constexpr ChoiceRange kNetworkChoices{0, 1};  // CMNET, CMWAP
// The ring tone's path takes at most this many bytes (UTF-8).
inline constexpr std::size_t kRingFileLimit = 128;
// The receive frequency of push: the other values are minutes between polls.
inline constexpr std::int32_t kPushFrequency = 1;

// 10, 20, 30, 40 or 50 percent.
bool IsPowerPercent(std::int32_t percent);
// 1 (push), 10, 30, 60 or 120 minutes.
bool IsReceiveFrequency(std::int32_t minutes);
// The frequency field's value for a stored one: 1, 10, 30 and 60 as they
// are, any other 120 (2 hours).
std::int32_t ShownReceiveFrequency(std::int32_t stored);
// A path the ring tone may take: a WAVE file ("*.wav", any case) of at most
// kRingFileLimit bytes.
bool IsSoundFilePath(const std::string& utf8);

// How the reception changes after an edit.
enum class ReceptionSwitch {
  kNone,
  kStartPush,       // the frequency became push: the service starts
  kStopForPolling,  // it became an interval: the service stops until the next poll
};

struct SystemEditOutcome {
  ReceptionSwitch reception = ReceptionSwitch::kNone;
  bool startupEntryWritten = true;  // false: the entry could not be written or deleted
  Result saved = S_OK;              // the save of config.xml
};

// Stores the screen's fields of `edited` (alert, ring tone, network,
// autostart, automatic login, power protection, receive frequency; an empty
// ring-tone path keeps the stored one), writes the start-up entry for `program` when `autostart` is
// on and deletes it when off, and saves config.xml. The reception switch
// compares the frequency as its field showed it with the edited one.
SystemEditOutcome StoreSystemSettings(Settings& settings, const std::string& programDirectory,
                                      const SystemConfig& edited, const StartupProgram& program);

// Starts or stops the service as `reception` asks (the stop not by the
// user). Waits for the engine: the window calls it from its dispatcher.
[[nodiscard]] Result SwitchReception(IApplication& app, ReceptionSwitch reception);

}  // namespace orv
