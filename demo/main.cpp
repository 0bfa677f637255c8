// orvantide-demo: the application object against a running orvantide-service, on
// the command line. It registers (or logs in) the given user, downloads
// what a first login downloads, keeps the push tunnel open and tells what
// the client does with each notification, until the time is up or the user
// presses Ctrl-C; then it tells what the client holds. The password is read
// from standard input.
#include <signal.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>

#include "app/Login.h"
#include "app/OrvantideApp.h"
#include "app/Registration.h"
#include "base/Log.h"
#include "config/SettingsFiles.h"
#include "device/IMailAlert.h"
#include "events/Events.h"
#include "events/Messages.h"
#include "events/PostOrLog.h"
#include "mailstore/ClientStore.h"
#include "platform/Clock.h"
#include "platform/LogSink.h"
#include "platform/ThreadMessageTarget.h"

namespace orv {
namespace {

std::atomic<bool> g_interrupted{false};
std::mutex g_outputMutex;

void Say(const std::string& line) {
  std::lock_guard<std::mutex> guard(g_outputMutex);
  std::cout << line << std::endl;
}

const char* OperationName(std::int32_t category, std::int32_t operation) {
  struct Name {
    std::int32_t category, operation;
    const char* text;
  };
  static constexpr Name kNames[] = {
      {kCatSession, kOpLogin, "log in"},
      {kCatSession, kOpRegister, "register"},
      {kCatSession, kOpNoop, "keep-alive"},
      {kCatSession, kOpProfile, "version check"},
      {kCatSession, kOpVerifyUser, "verify the user"},
      {kCatMail, kOpList, "list the new mail"},
      {kCatMail, kOpFetch, "fetch a mail"},
      {kCatMail, kOpCreate, "send a mail"},
      {kCatAccount, kOpFetch, "download the mailbox accounts"},
      {kCatFilter, kOpFetch, "download the sender filters"},
      {kCatSyncConfig, kOpFetch, "download the sync settings"},
      {kCatAccountStatus, kOpFetch, "download the account status"},
      {kCatRss, kOpFetch, "download the RSS catalogue"},
      {kCatNewsFlash, kOpFetch, "download the news-flash subscription"},
      {kCatErrorReport, kOpCreate, "upload an error report"},
  };
  for (const Name& name : kNames) {
    if (name.category == category && name.operation == operation) return name.text;
  }
  return "an operation";
}

// Which part of which mail a mail fetch asks for.
std::string FetchDetail(const IEvent& event) {
  if (const auto* fetch = dynamic_cast<const EventFetchNewEmail*>(&event)) {
    return " (new mail " + fetch->identity + ")";
  }
  if (const auto* fetch = dynamic_cast<const EventFetchEmailBody*>(&event)) {
    return " (the rest of the body of mail " + fetch->identity + ")";
  }
  if (const auto* fetch = dynamic_cast<const EventFetchEmailAttach*>(&event)) {
    return " (attachment " + std::to_string(fetch->order) + " of mail " + fetch->identity +
           ", bytes " + std::to_string(fetch->position) + " to " +
           std::to_string(fetch->position + fetch->length) + ")";
  }
  return "";
}

// Tells which operation the engine runs, then lets the real factory make it.
class NarratingFactory final : public ILogicFactory {
 public:
  explicit NarratingFactory(std::unique_ptr<ILogicFactory> real) : real_(std::move(real)) {}
  std::unique_ptr<ILogic> CreateLogic(IEvent& event) override {
    std::unique_ptr<ILogic> logic = real_->CreateLogic(event);
    Say(std::string("  engine: ") + OperationName(event.category, event.operation) +
        FetchDetail(event) + (logic ? "" : " (not built into this client yet)"));
    return logic;
  }

 private:
  std::unique_ptr<ILogicFactory> real_;
};

// The new-mail alert of a terminal: a line instead of the sound.
class NarratingAlert final : public IMailAlert {
 public:
  void PlayAlert(AlertRequest) override { Say("  device: the new-mail alert sounds"); }
  void Vibrate() override { Say("  device: the new-mail alert vibrates"); }
};

struct Arguments {
  std::string dir;
  std::string user;
  std::string password;
  int seconds = 10;
  bool login = false;  // the user exists on the service: log in, do not register
};

constexpr char kUsage[] =
    "usage: orvantide-demo --dir DIR --user NAME [--seconds N] [--login] < password\n"
    "DIR holds the client's files and a site.xml that names the service;\n"
    "the password is the first line of standard input. --login logs in as a\n"
    "user the service has already instead of registering one.\n";

// 0 with `args` filled; 2 (after the usage text) for a wrong command line.
int Parse(int argc, char** argv, Arguments& args) {
  CLI::App app;
  app.set_help_flag();
  app.add_option("--dir", args.dir)->required();
  app.add_option("--user", args.user)->required();
  app.add_option("--seconds", args.seconds)->check(CLI::PositiveNumber);
  app.add_flag("--login", args.login);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError&) {
    std::cerr << kUsage;
    return 2;
  }
  if (args.dir.empty() || args.user.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  if (args.dir.back() != '/') args.dir += '/';
  // The password comes on standard input, never on the command line, where
  // every user of the machine could read it.
  std::getline(std::cin, args.password);
  if (args.password.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  return 0;
}

std::string Clock24(std::int32_t minutes) {
  char text[8];
  std::snprintf(text, sizeof(text), "%02d:%02d", minutes / 60 % 24, minutes % 60);
  return text;
}

void TellWhatTheClientHolds(OrvantideApp& app) {
  auto s = app.GetSettings().Lock();
  Say("the client holds " + std::to_string(s->accounts.size()) + " mailbox account(s):");
  for (const MailAccount& account : s->accounts) {
    Say("  " + account.identity + " " + account.address + " (" + account.receiveServer + ")" +
        (account.isDefault ? ", default" : "") + ", status " + std::to_string(account.status));
  }
  const SyncConfig& sync = s->sync;
  Say("sync settings: " +
      (sync.allDay != 0 ? std::string("all day")
                        : Clock24(sync.startTime) + " to " + Clock24(sync.endTime)) +
      ", download " + std::to_string(sync.download) + ", account limit " +
      std::to_string(sync.accountLimit));
  Say("sender filters: " + std::to_string(s->filters.size()));
  for (const SenderFilter& filter : s->filters) {
    Say(std::string("  ") + (filter.type == 2 ? "white " : "black ") + filter.address);
  }
  Say("mails received: " + std::to_string(s->statistics.mailIn) +
      ", sent: " + std::to_string(s->statistics.mailOut) + ", in the Maildir " +
      app.GetMailDirectory() + kClientStoreName + "/");
}

int Run(const Arguments& args) {
  FileLogSink log(args.dir);  // the client's log.txt beside its other files
  ILogSink* replaced = SetLogSink(&log);
  std::atomic<MessageParam> answer{-1};
  auto screen = std::make_shared<ThreadMessageTarget>(
      [&](std::uint32_t message, MessageParam wParam, MessageParam) -> MessageParam {
        if (message == UM_REQUEST_DONE) answer = wParam;
        return 0;
      });
  auto mainWindow = std::make_shared<ThreadMessageTarget>(
      [](std::uint32_t message, MessageParam wParam, MessageParam) -> MessageParam {
        if (message == UM_RESET) Say("  main window: the service asked for a reset (DESTROY)");
        if (message == UM_LOGIN_RESULT)
          Say("  main window: login result " + std::to_string(wParam));
        if (message == UM_CHOOSE_SEND_ACCOUNT)
          Say("  main window: asked which account sends; nobody chooses, the default one does");
        if (message == UM_MAIL_SENT) {
          Say(wParam == 0 ? "  main window: the mail was sent"
                          : "  main window: the mail was not sent (result " +
                                std::to_string(wParam) + "), it is back in Drafts");
        }
        return 0;
      });
  MessageRegistry& registry = MessageRegistry::Instance();
  const WindowHandle screenHandle = registry.Register("DemoScreen", screen);
  const WindowHandle mainHandle = registry.Register(kMainWindowClass, mainWindow);

  AppOptions options;
  options.programDirectory = args.dir;
  options.wrapFactory = [](std::unique_ptr<ILogicFactory> real, IEventReporter&) {
    return std::make_unique<NarratingFactory>(std::move(real));
  };
  options.alert = std::make_unique<NarratingAlert>();
  OrvantideApp app(std::move(options));
  int exitCode = 1;
  (void)app.Initialize();  // IsRunning tells whether it started; it logs why not
  if (!app.IsRunning()) {
    Say("orvantide-demo: the client could not start");
  } else {
    Settings& settings = app.GetSettings();
    IEventReporter& engine = app.GetEventReporter();
    const bool registered = settings.Lock()->registrationStatus;
    // Ctrl-C only sets a flag (a signal handler may do no more), so the
    // waits look at it every 50 ms.
    const std::int64_t deadline = Clock().SteadyMs() + std::int64_t{args.seconds} * 1000;
    const auto awaitAnswer = [&] {
      while (!g_interrupted && Clock().SteadyMs() < deadline && answer == -1) Clock().SleepMs(50);
      return answer.exchange(-1);
    };
    MessageParam result = -1;
    if (registered) {
      const UserRecord user = settings.Lock()->user;
      Say("logging in as " + user.userName + " at " + user.server + ":" +
          std::to_string(user.port));
      PostOrLog(engine, std::make_unique<EventLogin>(user, screenHandle),
                "The login could not be queued: ");
      result = awaitAnswer();
    } else if (args.login) {
      // As the login screen: the typed user is stored, so a later start
      // (orvantided) logs in with it; a first login here downloads what
      // the client holds and waits for the sync settings.
      Login login(settings, args.dir);
      std::unique_ptr<IEvent> event =
          login.Start(args.user, args.password, std::nullopt, /*autoLogin=*/true, screenHandle);
      const UserRecord user = settings.Lock()->user;
      Say("logging in as " + user.userName + " at " + user.server + ":" +
          std::to_string(user.port));
      PostOrLog(engine, std::move(event), "The login could not be queued: ");
      for (;;) {
        result = awaitAnswer();
        if (result == -1) break;
        const Login::Step step = login.OnResult(
            static_cast<Result>(result), screenHandle, [&](std::unique_ptr<IEvent> download, bool) {
              PostOrLog(engine, std::move(download), "A first download could not be queued: ");
            });
        if (step != Login::Step::kDownload) break;
        Say("first login here: the client downloads the mailbox accounts, the sync settings, "
            "the sender filters and the RSS catalogue");
      }
    } else {
      Say("registering " + args.user);
      PostOrLog(engine,
                StartRegistration(settings, args.user, args.password, std::nullopt, screenHandle),
                "The registration could not be queued: ");
      result = awaitAnswer();
      if (result == 0) {
        PostOrLog(engine, FinishRegistration(settings, 0),
                  "The sync settings could not be fetched: ");
      }
    }
    if (result == 0) {
      Say("logged in; the push tunnel is open and waits for notifications");
      while (!g_interrupted && Clock().SteadyMs() < deadline) Clock().SleepMs(50);
      TellWhatTheClientHolds(app);
      const TrafficStatistics traffic = settings.Lock()->statistics;
      Say("done: " + std::to_string(traffic.fluxOut) + " bytes sent, " +
          std::to_string(traffic.fluxIn) + " bytes received (estimated)");
      exitCode = 0;
    } else {
      Say("orvantide-demo: no login (result " + std::to_string(result) + ")");
    }
  }
  app.Shutdown();
  registry.Unregister(screenHandle);
  registry.Unregister(mainHandle);
  SetLogSink(replaced);
  return exitCode;
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  orv::Arguments args;
  if (const int wrong = orv::Parse(argc, argv, args); wrong != 0) return wrong;
  signal(SIGINT, [](int) { orv::g_interrupted = true; });
  signal(SIGTERM, [](int) { orv::g_interrupted = true; });
  return orv::Run(args);
}
