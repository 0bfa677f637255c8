// Setting the client up without a window: the registration and the login
// as their screens do them, with the answers told as lines.
#include <memory>

#include "app/FirstLoginDownloads.h"
#include "app/HeadlessClient.h"
#include "app/ResultText.h"
#include "app/SetupInput.h"
#include "config/SettingsFiles.h"
#include "events/Events.h"
#include "events/Messages.h"
#include "platform/Clock.h"

namespace orv {
namespace {

// The screens' own wait has no limit either: every event ends with a
// report, at the latest when its exchange times out.
constexpr std::int64_t kResultWaitMs = 3'600'000;

// Serves both waits in Login, which puts its own opening words before this text to tell a failed
// login from a failed download.
std::string LoginFailure(Result code) {
  switch (code) {
    case E_UNKNOWN_USER:
      return "the service knows no such user (404)";
    case E_WRONG_PASSWORD:
      return "the password is wrong (405)";
    case E_USER_STATE:
      return "the user's state does not allow a login (406)";
    default:
      return "the service could not be reached or refused (" + ResultText(code) + ")";
  }
}

}  // namespace

bool HeadlessClient::CheckInput(const std::string& userName, const std::string& password) {
  // One fault is told per call. Register and Login call this first, so refused input ends with
  // kExitUsage before any setting changes or event is posted.
  switch (CheckSetupInput(userName, password)) {
    case SetupInputFault::kNone:
      return true;
    case SetupInputFault::kUserNameEmpty:
      say_("the user name is empty");
      break;
    case SetupInputFault::kUserNameFormat:
      say_("the user name must be 6 to 16 letters, digits or underscores");
      break;
    case SetupInputFault::kPasswordEmpty:
      say_("no password on standard input");
      break;
    case SetupInputFault::kPasswordFormat:
      say_("the password must be 6 to 16 printable ASCII characters without blanks");
      break;
  }
  return false;
}

std::optional<Result> HeadlessClient::AwaitRequestDone() {
  for (;;) {
    // The deadline is renewed on each pass, so an hour without a notice, or a notice of another
    // kind, simply leads to another wait. An empty result therefore means that the program was
    // told to stop.
    const Wake wake = WaitForWake(Clock().SteadyMs() + kResultWaitMs);
    if (wake.stop) return std::nullopt;
    if (wake.notice && wake.notice->message == UM_REQUEST_DONE) {
      return static_cast<Result>(wake.notice->wParam);
    }
  }
}

int HeadlessClient::Register(OrvantideApp& app, const std::string& userName,
                             const std::string& password) {
  if (!CheckInput(userName, password)) return kExitUsage;
  // The window must exist before the event is built, because the event carries its handle. Its
  // messages go through Queue, from where AwaitRequestDone picks them up.
  HeadlessWindow window(
      app, say_, [this](std::uint32_t message, MessageParam wParam) { Queue(message, wParam); });
  say_("registering " + userName);
  if (app.GetEventReporter().PostEvent(
          std::make_unique<EventRegister>(userName, password, window.handle())) != S_OK) {
    return 1;
  }
  // Each request is awaited before the next is posted. The report does not say which event it
  // belongs to, so two open requests could not be told apart.
  const std::optional<Result> registered = AwaitRequestDone();
  if (!registered) return 1;
  if (*registered != S_OK) {
    say_(*registered == E_USER_EXISTS
             ? "the user name is taken (403)"
             : "the service could not be reached or refused (" + ResultText(*registered) + ")");
    return 1;
  }
  {
    auto s = app.GetSettings().Lock();
    // Login reads this flag to decide whether the first downloads are needed. The block lets go of
    // the settings before the next event is posted and awaited.
    s->system.firstLogin = false;
    SaveConfig(app.GetProgramDirectory(), *s);
  }
  // The registration screen does not wait for the sync settings; without
  // a window the program does, so that it does not end before them.
  if (app.GetEventReporter().PostEvent(std::make_unique<EventFetchSyncConfig>(window.handle())) !=
      S_OK) {
    return 1;
  }
  const std::optional<Result> synced = AwaitRequestDone();
  if (!synced) return 1;
  // The registration itself has succeeded by now, so a failed download is told but the function
  // still returns 0.
  if (*synced != S_OK) {
    say_("the sync settings could not be downloaded (" + ResultText(*synced) +
         "); they come with the service's next notice");
  }
  say_("registered " + userName + "; the client now starts with its login");
  return 0;
}

int HeadlessClient::Login(OrvantideApp& app, const std::string& userName,
                          const std::string& password) {
  if (!CheckInput(userName, password)) return kExitUsage;
  HeadlessWindow window(
      app, say_, [this](std::uint32_t message, MessageParam wParam) { Queue(message, wParam); });
  const std::string& dir = app.GetProgramDirectory();
  Settings& settings = app.GetSettings();
  bool userChanged = false;
  UserRecord user;
  {
    auto s = settings.Lock();
    s->system.autoLogin = true;
    SaveConfig(dir, *s);
    // Compared before the name is overwritten below; afterwards the two would always be equal. The
    // answer is needed again when the login's result arrives.
    userChanged = s->user.userName != userName;
    if (userChanged) {
      // Another user's counters and system settings do not carry over.
      s->statistics = TrafficStatistics{};
      SaveStatistic(dir, *s);
      s->ResetSystem();
    }
    s->user.userName = userName;
    s->user.password = password;
    // The event is built from this copy, so the settings need not stay locked while it is posted.
    user = s->user;
  }
  say_("logging in as " + userName);
  if (app.GetEventReporter().PostEvent(std::make_unique<EventLogin>(user, window.handle())) != S_OK)
    return 1;
  bool initialDownload = false;
  // Runs at most twice: the first pass takes the login's result, the second, if downloads were
  // posted, that of the sync settings. `initialDownload` tells which one is being awaited.
  for (;;) {
    const std::optional<Result> result = AwaitRequestDone();
    if (!result) return 1;
    if (*result != S_OK) {
      {
        auto s = settings.Lock();
        // Takes back the automatic login switched on above, for a failed login and a failed
        // download alike.
        s->system.autoLogin = false;
        SaveConfig(dir, *s);
      }
      say_(
          (initialDownload ? "the sync settings could not be downloaded: " : "the login failed: ") +
          LoginFailure(*result));
      return 1;
    }
    bool firstLogin = false;
    {
      auto s = settings.Lock();
      // The old value is read before it is cleared under the same lock; the test after the block
      // needs it to decide on the downloads.
      firstLogin = s->system.firstLogin;
      if (!initialDownload && (firstLogin || userChanged)) {
        s->registrationStatus = true;
        s->activeStatus = 1;
        s->system.firstLogin = false;
      }
    }
    // A known user logging in again leaves here after one pass. With "anna_01" stored, a login as
    // "bert_02" goes on to the downloads even when the first-login flag is already false.
    if (initialDownload || !(firstLogin || userChanged)) break;
    say_("downloading the mailbox accounts, sync settings, filters and RSS catalogue");
    // Of these events only the one for the sync settings carries the window, so the next pass
    // waits for a single report and does not wait for the other downloads.
    if (PostFirstLoginDownloads(app.GetEventReporter(), window.handle()) != S_OK) return 1;
    initialDownload = true;
  }
  {
    // Reached only after every awaited result was S_OK, so the flags set in the loop are saved
    // together with the accepted user.
    auto s = settings.Lock();
    SaveLocal(dir, *s);
    SaveConfig(dir, *s);
  }
  say_("logged in as " + userName + "; the client now starts with this login");
  return 0;
}

}  // namespace orv
