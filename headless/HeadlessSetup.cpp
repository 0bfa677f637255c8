// Setting the client up without a window: the registration and the login
// as their screens do them, with the answers told as lines.
#include <memory>

#include "app/Login.h"
#include "app/Registration.h"
#include "base/CredentialRules.h"
#include "events/Messages.h"
#include "events/PostOrLog.h"
#include "headless/HeadlessClient.h"
#include "headless/ResultText.h"
#include "platform/Clock.h"

namespace orv {
namespace {

// The screens' own wait has no limit either: every event ends with a
// report, at the latest when its exchange times out.
constexpr std::int64_t kResultWaitMs = 3'600'000;

// Where a setup goes, as its first line names it.
std::string SiteAddress(OrvantideApp& app) {
  const SiteSettings& site = app.GetSiteSettings();
  return site.serviceHost + ":" + std::to_string(site.servicePort);
}

}  // namespace

bool HeadlessClient::CheckInput(const std::string& userName, const std::string& password) {
  switch (CheckCredentials(userName, password, nullptr)) {
    case CredentialFault::kNone:
      return true;
    case CredentialFault::kUserNameEmpty:
      say_("the user name is empty");
      break;
    case CredentialFault::kUserNameFormat:
      say_("the user name must be 6 to 16 letters, digits or underscores");
      break;
    case CredentialFault::kPasswordEmpty:
      say_("no password on standard input");
      break;
    case CredentialFault::kPasswordFormat:
    case CredentialFault::kConfirmation:  // not asked without a window
      say_("the password must be 6 to 16 printable ASCII characters without blanks");
      break;
  }
  return false;
}

std::optional<Result> HeadlessClient::AwaitRequestDone() {
  for (;;) {
    const Wake wake = WaitForWake(Clock().SteadyMs() + kResultWaitMs);
    if (wake.stop) return std::nullopt;
    if (wake.notice && wake.notice->message == UM_REQUEST_DONE) {
      return static_cast<Result>(wake.notice->wParam);
    }
  }
}

void HeadlessClient::SayNotes(OrvantideApp& app) {
  for (const std::string& note : app.GetSiteSettings().notes) say_(note);
}

int HeadlessClient::Register(OrvantideApp& app, const std::string& userName,
                             const std::string& password) {
  SayNotes(app);
  if (!CheckInput(userName, password)) return kExitUsage;
  HeadlessWindow window(
      app, say_, [this](std::uint32_t message, MessageParam wParam) { Queue(message, wParam); });
  say_("registering " + userName + " at " + SiteAddress(app));
  if (app.GetEventReporter().PostEvent(StartRegistration(app.GetSettings(), userName, password,
                                                         std::nullopt, window.handle())) != S_OK) {
    return 1;
  }
  const std::optional<Result> registered = AwaitRequestDone();
  if (!registered) return 1;
  if (*registered != S_OK) {
    say_("the registration failed: " + FailureText(*registered));
    return 1;
  }
  // The registration screen does not wait for the sync settings; without
  // a window the program does, so that it does not end before them.
  if (app.GetEventReporter().PostEvent(FinishRegistration(app.GetSettings(), window.handle())) !=
      S_OK) {
    return 1;
  }
  const std::optional<Result> synced = AwaitRequestDone();
  if (!synced) return 1;
  if (*synced != S_OK) {
    say_("the sync settings could not be downloaded: " + FailureText(*synced) +
         "; they come with the service's next notice");
  }
  say_("registered " + userName + "; the client now starts with its login");
  return 0;
}

int HeadlessClient::Login(OrvantideApp& app, const std::string& userName,
                          const std::string& password) {
  SayNotes(app);
  if (!CheckInput(userName, password)) return kExitUsage;
  HeadlessWindow window(
      app, say_, [this](std::uint32_t message, MessageParam wParam) { Queue(message, wParam); });
  IEventReporter& engine = app.GetEventReporter();
  orv::Login login(app.GetSettings(), app.GetProgramDirectory());
  // Without a window there is no network choice; automatic login is on, so
  // that the program's next start logs in with this user.
  std::unique_ptr<IEvent> event =
      login.Start(userName, password, std::nullopt, /*autoLogin=*/true, window.handle());
  say_("logging in as " + userName + " at " + SiteAddress(app));
  if (engine.PostEvent(std::move(event)) != S_OK) return 1;
  for (;;) {
    const std::optional<Result> result = AwaitRequestDone();
    if (!result) return 1;
    const bool initialDownload = login.initialDownloadRunning();
    const orv::Login::Step step =
        login.OnResult(*result, window.handle(), [&](std::unique_ptr<IEvent> download, bool) {
          PostOrLog(engine, std::move(download), "A first download could not be queued: ");
        });
    if (step == orv::Login::Step::kFailed) {
      say_(
          (initialDownload ? "the sync settings could not be downloaded: " : "the login failed: ") +
          FailureText(*result));
      return 1;
    }
    if (step == orv::Login::Step::kDone) break;
    say_("downloading the mailbox accounts, sync settings, filters and RSS catalogue");
  }
  say_("logged in as " + userName + "; the client now starts with this login");
  return 0;
}

}  // namespace orv
