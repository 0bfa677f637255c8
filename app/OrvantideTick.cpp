// The application tick, every 30 seconds on the timer's thread: the
// service's supervision, the version check, the old-mail clean-up, the
// power protection and the periodic poll.
#include <memory>

#include "app/OrvantideApp.h"
#include "app/Profile.h"
#include "base/Log.h"
#include "config/SettingsChange.h"
#include "config/SettingsFiles.h"
#include "events/Events.h"
#include "events/Messages.h"
#include "events/PostOrLog.h"
#include "mailstore/MailCleanup.h"
#include "platform/Battery.h"
#include "platform/Clock.h"
#include "platform/MessageRegistry.h"

namespace orv {
namespace {

constexpr FileTime kTicksPerMinute = 60 * kFileTimeTicksPerSecond;

// The two-day jobs' test: one unit of a FILETIME's high word is about 429
// seconds, so a job is due some 48 hours after it last ran.
bool TwoDayJobDue(FileTime now, FileTime last) {
  const std::uint32_t nowHigh = static_cast<std::uint32_t>(now >> 32);
  const std::uint32_t lastHigh = static_cast<std::uint32_t>(last >> 32);
  return (nowHigh - lastHigh) * 429u / 86400u > 1;
}

}  // namespace

void OrvantideApp::MarkWorkingTime(bool inWork) {
  if (inWork) {
    state_.Clear(ServiceState::kOutsideWorkingTime);
  } else {
    state_.Set(ServiceState::kOutsideWorkingTime);
  }
}

void OrvantideApp::OnTimer() {
  if (!running_.load()) return;
  SupervisionPass();
  VersionCheck();
  if (site_.cleanOldMail)
    CleanOldMailIfDue(*messageService_, *settings_, options_.programDirectory);
  PowerProtection();
  PeriodicPoll();
}

// Starts and stops the service by working time, pause and mode. The stop
// rules see the same `online` as the start rule, so a pass never stops
// what it has just started.
void OrvantideApp::SupervisionPass() {
  const bool online = IsOnline();
  const bool inWork = WorkingTime();
  const std::uint32_t bits = state_.Get();
  const bool paused = (bits & ServiceState::kPausedByUser) != 0;
  const bool override = (bits & ServiceState::kStartedOutsideWorkingTime) != 0;
  bool pushMode = false;
  bool eligible = false;
  {
    auto s = settings_->Lock();
    pushMode = s->system.noopInterval == 1;
    eligible = (bits & ServiceState::kLoggedInOnce) != 0 && s->activeStatus == 1;
  }
  MarkWorkingTime(inWork);
  if (eligible && !online && ((inWork && !paused && pushMode) || (!inWork && override))) {
    (void)StartService();  // it logs a login that could not start
  }
  // A stop refused while an event runs is tried again at the next tick.
  if (inWork && paused && online) (void)StopService(true);
  if (inWork && !paused && !pushMode && online) (void)StopService(false);
  if (!inWork && !override && online) (void)StopService(true);
}

void OrvantideApp::VersionCheck() {
  const FileTime now = Clock().UtcNow();
  ProfileRecord profile;
  bool due = false;
  // The report goes out all the same; a failed save is logged.
  static_cast<void>(ChangeSettings(*settings_, options_.programDirectory, [&](SettingsEdit& s) {
    if (!s->loggedIn || s->activeStatus != 1 || !TwoDayJobDue(now, s->lastProfileTime)) return;
    due = true;
    s->lastProfileTime = now;
    s.Save({SettingsFile::kLocal});
    profile = ProfileOf(*s);
  }));
  if (!due) return;
  PostOrLog(*engine_, std::make_unique<EventProfile>(std::move(profile)),
            "The version check could not be queued: ");
}

void OrvantideApp::PowerProtection() {
  std::int32_t threshold = 0;
  {
    auto s = settings_->Lock();
    if (!s->system.powerLimit) return;
    threshold = s->system.powerPercent;
  }
  int percent = 0;
  if (!ReadBatteryPercent(options_.powerSupplyDirectory, percent) || percent > threshold) return;
  MessageRegistry& registry = MessageRegistry::Instance();
  const WindowHandle main = registry.FindWindow(kMainWindowClass);
  if (main != 0) registry.PostMessage(main, UM_LOW_BATTERY, 0, 0);
}

void OrvantideApp::PeriodicPoll() {
  const FileTime now = Clock().UtcNow();
  std::int32_t interval = 1;
  std::int32_t active = 0;
  {
    auto s = settings_->Lock();
    interval = s->system.noopInterval;
    active = s->activeStatus;
  }
  if (interval == 1) return;
  const FileTime elapsedMinutes = (now - lastPollStart_) / kTicksPerMinute;
  if (elapsedMinutes <= static_cast<FileTime>(interval)) return;
  if (active != 1 || !state_.Has(ServiceState::kLoggedInOnce)) return;
  const bool online = IsOnline();
  const bool inWork = WorkingTime();
  MarkWorkingTime(inWork);
  if (!MayStartWhenDue(inWork) || online) return;
  (void)StartService();  // it logs a login that could not start
  lastPollStart_ = now;
}

// Inside working time unless the user paused (a pause by the schedule
// alone does not count); outside it only when the user started the service.
bool OrvantideApp::MayStartWhenDue(bool inWork) {
  const std::uint32_t bits = state_.Get();
  if (!inWork) return (bits & ServiceState::kStartedOutsideWorkingTime) != 0;
  const bool paused = (bits & ServiceState::kPausedByUser) != 0;
  return !paused || (bits & ServiceState::kStoppedBySchedule) == 0;
}

}  // namespace orv
