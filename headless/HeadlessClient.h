// The client without a window: a program that a Linux user leaves running
// (started by the session's autostart or a systemd user unit) runs the
// application object through this. It logs in with the stored user record,
// keeps the service going, answers the main window's questions with their
// safe defaults (HeadlessWindow), writes one line for each change of the
// service state and ends on request (SIGTERM), on a low battery or on the
// service's reset. It also sets the client up without a window: the
// registration and the first login, as their screens do.
//
// Threads: Run, Register and Login run on the program's main thread, one at
// a time; RequestStop and OnServiceStateChanged may be called from any
// thread at any time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "app/OrvantideApp.h"
#include "headless/HeadlessWindow.h"
#include "platform/MessageRegistry.h"
#include "platform/ResultCodes.h"

namespace orv {

class HeadlessClient {
 public:
  using Say = HeadlessWindow::Say;

  // Exit codes besides 0 (done) and 1 (failed): a command line or an input
  // that breaks a rule, and a client that is not (or no longer) set up: no
  // user, automatic login off, the user refused by the service.
  static constexpr int kExitUsage = 2;
  static constexpr int kExitNotSetUp = 78;  // EX_CONFIG of sysexits.h
  // Until the first login of a run succeeds the program tries again this
  // often; afterwards the application's supervision keeps the service up.
  static constexpr std::int64_t kLoginRetryMs = 60'000;

  explicit HeadlessClient(Say say);
  HeadlessClient(const HeadlessClient&) = delete;
  HeadlessClient& operator=(const HeadlessClient&) = delete;

  // For AppOptions::onServiceStateChange: only takes note.
  void OnServiceStateChanged();
  // Ends Run, Register or Login soon (they return 0, or 1 when a setup was
  // interrupted); a request before they start ends them at once.
  void RequestStop();

  // Runs the started application until a stop is requested or the client
  // must end. Returns the exit code: 0, or kExitNotSetUp.
  int Run(OrvantideApp& app);
  // Registers `userName` with `password` and downloads the sync settings.
  // 0; kExitUsage for a user name or password that breaks the rules; 1 when
  // the service refuses or cannot be reached.
  int Register(OrvantideApp& app, const std::string& userName, const std::string& password);
  // Logs `userName` in with `password`, saving the user record; after the
  // first login (or with another user than the stored one) downloads the
  // mailbox accounts, the sync settings, the filters and the RSS catalogue.
  // 0; kExitUsage; 1 when the login or the sync settings' download fails
  // (automatic login is then switched off, as the login screen does).
  int Login(OrvantideApp& app, const std::string& userName, const std::string& password);

  // Synchronises the contacts, the calendar, the tasks or "all" three with
  // the service, each in the direction and by the conflict rule of its
  // settings (the engine logs in with the stored user first), and tells the
  // counts. 0; 1 when a kind failed or the engine refused the event.
  int SyncPim(OrvantideApp& app, const std::string& kind);
  // Whether `word` names what SyncPim takes.
  static bool IsPimKind(const std::string& word);

  // The status line's text for the service-state bits.
  static std::string DescribeState(std::uint32_t bits);

 private:
  struct Notice {
    std::uint32_t message;
    MessageParam wParam;
  };
  // What woke the main thread: the stop, a state change, a notice, or the
  // deadline.
  struct Wake {
    bool stop = false;
    bool stateChanged = false;
    std::optional<Notice> notice;
  };

  Wake WaitForWake(std::int64_t deadlineMs);
  void Queue(std::uint32_t message, MessageParam wParam);
  // Waits for the setup screen's result; nothing when a stop came first.
  std::optional<Result> AwaitRequestDone();
  bool CheckInput(const std::string& userName, const std::string& password);

  // Run's reactions (HeadlessClient.cpp); false when the client must end
  // with `exitCode`.
  bool OnLoginResult(Result code, int& exitCode);
  void SayState(OrvantideApp& app);
  // What was wrong with site.xml, a line each (HeadlessSetup.cpp).
  void SayNotes(OrvantideApp& app);
  void PostLogin(OrvantideApp& app);

  Say say_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopRequested_ = false;
  bool stateChanged_ = false;
  std::deque<Notice> notices_;

  // The main thread's own (Run).
  std::uint32_t lastState_ = 0;
  bool stateSaid_ = false;
  bool loggedIn_ = false;
  Result lastLoginFailure_ = S_OK;
  std::string serviceAddress_;  // "host:port" of the stored user record
  std::optional<std::int64_t> retryAtMs_;
};

}  // namespace orv
