// Running the client without a window: the login with the stored user, the
// state lines, the retries of the first login and the ends of a run.
#include "headless/HeadlessClient.h"

#include <memory>

#include "app/ClientReset.h"
#include "events/Events.h"
#include "events/Messages.h"
#include "events/PostOrLog.h"
#include "events/Report.h"
#include "events/ServiceState.h"
#include "headless/ResultText.h"
#include "platform/Clock.h"

namespace orv {
namespace {

// With nothing to wait for, the main thread still looks up once an hour.
constexpr std::int64_t kIdleWaitMs = 3'600'000;

bool RefusesUser(Result code) {
  return code == E_UNKNOWN_USER || code == E_WRONG_PASSWORD || code == E_USER_STATE ||
         code == E_ACCOUNT_STATE;
}

}  // namespace

HeadlessClient::HeadlessClient(Say say) : say_(std::move(say)) {}

void HeadlessClient::OnServiceStateChanged() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stateChanged_ = true;
  }
  wake_.notify_all();
}

void HeadlessClient::RequestStop() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopRequested_ = true;
  }
  wake_.notify_all();
}

void HeadlessClient::Queue(std::uint32_t message, MessageParam wParam) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    notices_.push_back(Notice{message, wParam});
  }
  wake_.notify_all();
}

HeadlessClient::Wake HeadlessClient::WaitForWake(std::int64_t deadlineMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  Clock().WaitUntil(wake_, lock, deadlineMs,
                    [&] { return stopRequested_ || stateChanged_ || !notices_.empty(); });
  Wake wake;
  wake.stop = stopRequested_;
  wake.stateChanged = stateChanged_;
  stateChanged_ = false;
  if (!notices_.empty()) {
    wake.notice = notices_.front();
    notices_.pop_front();
  }
  return wake;
}

std::string HeadlessClient::DescribeState(std::uint32_t bits) {
  const struct {
    std::uint32_t bit;
    const char* text;
  } rows[] = {
      {ServiceState::kWorking, "working normally"},
      {ServiceState::kOutsideWorkingTime, "outside working time"},
      {ServiceState::kPausedByUser, "paused"},
      {ServiceState::kStoppedBySchedule, "waiting for the next poll"},
      {ServiceState::kNoActiveAccount, "not logged in"},
      {ServiceState::kNetworkFailure, "network failure, the service is stopped"},
      {ServiceState::kAccountStatus2, "not logged in (the account waits for the service)"},
  };
  for (const auto& row : rows) {
    if ((bits & row.bit) != 0) return row.text;
  }
  return "stopped";
}

void HeadlessClient::SayState(OrvantideApp& app) {
  const std::uint32_t bits = app.GetServiceState();
  if (stateSaid_ && bits == lastState_) return;
  stateSaid_ = true;
  lastState_ = bits;
  const bool unreachable = (bits & ServiceState::kNetworkFailure) != 0 && !serviceAddress_.empty();
  say_("service state " + HexText(bits) + ": " + DescribeState(bits) +
       (unreachable ? " (the service at " + serviceAddress_ + " cannot be reached)" : ""));
}

void HeadlessClient::PostLogin(OrvantideApp& app) {
  UserRecord user = app.GetSettings().Lock()->user;
  PostOrLog(app.GetEventReporter(), std::make_unique<EventLogin>(std::move(user)),
            "The login could not be queued: ");
}

int HeadlessClient::Run(OrvantideApp& app) {
  HeadlessWindow window(
      app, say_, [this](std::uint32_t message, MessageParam wParam) { Queue(message, wParam); });
  UserRecord user;
  bool registered = false;
  bool autoLogin = false;
  std::int32_t interval = 1;
  bool upgradePending = false;
  {
    auto s = app.GetSettings().Lock();
    user = s->user;
    registered = s->registrationStatus;
    autoLogin = s->system.autoLogin;
    interval = s->system.noopInterval;
    upgradePending = s->forcedUpgradePending;
  }
  if (!registered) {
    say_("no user is set up in " + app.GetProgramDirectory() +
         ": set one up with --register NAME or --login NAME (the password on standard input)");
    return kExitNotSetUp;
  }
  if (!autoLogin) {
    say_("automatic login is off (a login failed or it was switched off): log in with --login " +
         user.userName);
    return kExitNotSetUp;
  }
  if (upgradePending) {
    say_("the service requires a newer client version; this one keeps running until it refuses");
  }
  serviceAddress_ = user.server + ":" + std::to_string(user.port);
  SayNotes(app);
  say_("logging in as " + user.userName + " at " + serviceAddress_ +
       (interval == 1 ? " (push)" : " (checking every " + std::to_string(interval) + " minutes)"));
  SayState(app);
  PostLogin(app);
  int exitCode = 0;
  for (;;) {
    const std::int64_t now = Clock().SteadyMs();
    if (retryAtMs_ && *retryAtMs_ <= now) {
      retryAtMs_.reset();
      PostLogin(app);
    }
    const Wake wake = WaitForWake(retryAtMs_ ? *retryAtMs_ : now + kIdleWaitMs);
    if (wake.stateChanged) SayState(app);
    if (wake.stop) break;
    if (!wake.notice) continue;
    const Notice notice = *wake.notice;
    if (notice.message == UM_LOGIN_RESULT &&
        !OnLoginResult(static_cast<Result>(notice.wParam), exitCode)) {
      break;
    }
    if (notice.message == UM_LOW_BATTERY) {
      say_("the battery is at or below the power protection's level: the client closes");
      break;
    }
    if (notice.message == UM_RESET) {
      const Result reset = ResetClient(app);
      say_(reset == S_OK
               ? "the service reset the client: its settings and mail are deleted and it closes"
               : "the service reset the client: its settings are reset, but its mail could not "
                 "be deleted: " +
                     FailureText(reset) + "; it closes");
      break;
    }
  }
  SayState(app);
  say_("the client stops");
  return exitCode;
}

bool HeadlessClient::OnLoginResult(Result code, int& exitCode) {
  if (code == S_OK) {
    // From now on successful logins without a window stay quiet, as after
    // the main window has handled its first.
    SetFirstLoginResultHandled(true);
    loggedIn_ = true;
    lastLoginFailure_ = S_OK;
    retryAtMs_.reset();
    say_("logged in");
    return true;
  }
  if (RefusesUser(code)) {
    say_("the service refused the login: " + FailureText(code) +
         "; log in again with --login NAME");
    exitCode = kExitNotSetUp;
    return false;
  }
  if (code != lastLoginFailure_) {
    say_("the login at " + serviceAddress_ + " failed: " + FailureText(code) +
         (loggedIn_ ? "" : "; trying again every minute"));
  }
  lastLoginFailure_ = code;
  if (!loggedIn_) retryAtMs_ = Clock().SteadyMs() + kLoginRetryMs;
  return true;
}

}  // namespace orv
