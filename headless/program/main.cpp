// orvantided: the client without a window, for servers, phones without a
// desktop and systemd user units. It runs the application object, logs in
// with the stored user, keeps push mail going and writes one line for each
// change of the service state to standard error; SIGTERM, SIGINT and SIGHUP
// end it in order (exit 0). With --register or --login it sets the client
// up first, reading the password from standard input.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/OrvantideApp.h"
#include "app/ProgramStart.h"
#include "config/SettingsChange.h"
#include "config/SettingsFiles.h"
#include "device/StartupEntry.h"
#include "headless/ControlCommands.h"
#include "headless/ControlServer.h"
#include "headless/HeadlessClient.h"
#include "headless/NewMailCommand.h"
#include "headless/ResultText.h"
#include "headless/SendQueueText.h"
#include "headless/SmsTransfer.h"
#include "platform/ProgramDirectory.h"
#include "platform/SecretInput.h"
#include "platform/StopSignals.h"

namespace orv {
namespace {

constexpr char kProgram[] = "orvantided";

struct Arguments {
  std::string dir;
  std::string registerUser;
  std::string loginUser;
  bool autostart = false;
  bool noAutostart = false;
  std::string syncPim;
  std::string smsAction;  // "import", "export", "modem", "backup" or "restore"
  std::string smsFile;
  std::vector<std::string> onNewMail;  // the program, then its arguments
};

std::mutex g_sayMutex;

void Say(const std::string& line) {
  std::lock_guard<std::mutex> guard(g_sayMutex);
  std::cerr << line << std::endl;
}

// True with `args` filled; false with the exit code (0 after --help, 2 for
// a wrong command line).
bool Parse(int argc, char** argv, Arguments& args, int& exitCode) {
  CLI::App app{
      "The Orvantide push-mail client without a window. Without options it logs in with the "
      "stored user and runs until SIGTERM or SIGINT.",
      kProgram};
  app.add_option("--dir", args.dir,
                 "where the client's files live (default: the directory of this program, or "
                 "~/.local/share/orvantide/ when it is installed)");
  auto* reg = app.add_option("--register", args.registerUser,
                             "register USER with the service (password on standard input), "
                             "then end");
  auto* login = app.add_option("--login", args.loginUser,
                               "log USER in and store the login (password on standard input), "
                               "then end");
  auto* on = app.add_flag("--autostart", args.autostart,
                          "start this program with the desktop session (XDG autostart), then end");
  auto* off = app.add_flag("--no-autostart", args.noAutostart, "remove that entry, then end");
  auto* pim = app.add_option("--sync-pim", args.syncPim,
                             "synchronise contacts, calendar, tasks or all with the service, "
                             "as the settings choose, then end")
                  ->check([](const std::string& word) {
                    return HeadlessClient::IsPimKind(word)
                               ? std::string()
                               : std::string("expected contacts, calendar, tasks or all");
                  });
  auto* notify =
      app.add_option("--on-new-mail", args.onNewMail,
                     "run PROGRAM [ARG...] for each new mail stored, without a shell (the values "
                     "up to the next option, or the option repeated; the mail in "
                     "ORVANTIDE_MAIL_PATH, ORVANTIDE_MAIL_FROM and "
                     "ORVANTIDE_MAIL_SUBJECT)")
          ->take_all();
  notify->excludes(reg)->excludes(login)->excludes(on)->excludes(off)->excludes(pim);
  reg->excludes(login)->excludes(on)->excludes(off)->excludes(pim);
  login->excludes(on)->excludes(off)->excludes(pim);
  on->excludes(off)->excludes(pim);
  off->excludes(pim);
  auto* sms = app.add_subcommand("sms",
                                 "import or export the SMS store as a phone's SMS backup file (the "
                                 "XML of the Android SMS backup apps), copy a modem's SMS into "
                                 "it, or back it up to the service or restore it, then end");
  sms->add_option("action", args.smsAction, "import FILE, export FILE, modem, backup or restore")
      ->required()
      ->check(CLI::IsMember({"import", "export", "modem", "backup", "restore"}));
  sms->add_option("file", args.smsFile, "the backup file");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    exitCode = app.exit(error) == 0 ? 0 : HeadlessClient::kExitUsage;
    return false;
  }
  const bool fileAction = args.smsAction == "import" || args.smsAction == "export";
  if (!args.smsAction.empty() && fileAction == args.smsFile.empty()) {
    Say(std::string(kProgram) + ": sms import and export take a FILE, the others none");
    exitCode = HeadlessClient::kExitUsage;
    return false;
  }
  if (args.dir.empty()) args.dir = ProgramDirectory();
  if (args.dir.empty()) {
    Say(std::string(kProgram) + ": the program directory is unknown; give --dir");
    exitCode = HeadlessClient::kExitUsage;
    return false;
  }
  if (args.dir.back() != '/') args.dir += '/';
  return true;
}

int SetAutostart(OrvantideApp& app, bool on) {
  const std::string folder = StartupShortcutFolder();
  // The entry starts this program where it is: an installed one keeps its
  // files in the user's data folder, but runs from the package's bin/.
  const std::string executable = ExecutableDirectory();
  const bool written =
      on ? CreateStartupShortcut(executable.empty() ? app.GetProgramDirectory() : executable,
                                 {kProgram, ""})
         : DeleteStartupShortcut();
  if (!written) {
    Say("the autostart entry could not be " + std::string(on ? "written" : "removed") + " in " +
        (folder.empty() ? "the autostart folder (no $HOME)" : folder));
    return 1;
  }
  const Result saved =
      ChangeSettings(app.GetSettings(), app.GetProgramDirectory(), [on](SettingsEdit& s) {
        s->system.autostart = on;
        s.Save({SettingsFile::kConfig});
      });
  if (saved != S_OK) {
    Say("the autostart setting could not be saved in config.xml");
    return 1;
  }
  Say(on ? "the client starts with the desktop session: " + folder + kStartupEntryName
         : "the client no longer starts with the desktop session");
  return 0;
}

// The run, with the control socket open for orvantide-ctl meanwhile; a
// socket that cannot be opened leaves the client running without it.
int RunWithControl(OrvantideApp& app, HeadlessClient& client) {
  control::Context context(app, {kProgram, ""}, [&client] { client.RequestStop(); });
  std::unique_ptr<control::Server> server;
  const Result opened = control::Server::Open(
      app.GetProgramDirectory(),
      [&context](const control::Request& request) { return control::RunRequest(context, request); },
      server);
  if (opened != S_OK) {
    Say("the control socket " + control::SocketPath(app.GetProgramDirectory()) +
        " could not be opened (" + ResultText(opened) +
        "); orvantide-ctl cannot reach this client");
  }
  const int code = client.Run(app);
  context.Close();
  server.reset();
  return code;
}

int RunClient(const Arguments& args) {
  HeadlessClient client(Say);
  AppOptions options;
  options.programDirectory = args.dir;
  options.onServiceStateChange = [&client] { client.OnServiceStateChanged(); };
  options.onSendQueueChange = [](const SendQueueState& state) { Say(DescribeSendQueue(state)); };
  // Made before the application and ended after it: the engine's thread
  // runs it until the application is gone.
  std::unique_ptr<NewMailCommand> command;
  if (!args.onNewMail.empty()) command = std::make_unique<NewMailCommand>(args.onNewMail, Say);
  options.onNewMail = [&command](const StoredMailNotice& mail) {
    Say("new mail from " + (mail.from.empty() ? std::string("an unknown sender") : mail.from) +
        ": " + mail.subject);
    if (command) command->Run(mail);
  };
  OrvantideApp app(std::move(options));
  StopSignalThread signals([&client] { client.RequestStop(); });
  const Result started = app.Initialize();
  if (app.IsRunning() && started != S_OK) {
    // The engine runs; only the client's own mail account is missing, so
    // the start goes on and the line says what the log holds.
    Say(std::string(kProgram) + ": the client's mail account could not be made (" +
        ResultText(started) + "; see " + args.dir + "log.txt)");
  }
  int code = 1;
  if (!app.IsRunning()) {
    Say(std::string(kProgram) + ": the client could not start (" + ResultText(started) + "; see " +
        args.dir + "log.txt)");
  } else if (args.autostart || args.noAutostart) {
    code = SetAutostart(app, args.autostart);
  } else if (!args.syncPim.empty()) {
    code = client.SyncPim(app, args.syncPim);
  } else if (!args.smsAction.empty()) {
    code = RunSmsTransfer(app, args.smsAction, args.smsFile, Say);
  } else if (!args.registerUser.empty() || !args.loginUser.empty()) {
    const bool registering = !args.registerUser.empty();
    const std::string& user = registering ? args.registerUser : args.loginUser;
    std::string password;
    // A line that cannot be read leaves the password empty, which is refused.
    (void)ReadSecretLine("Password for " + user + ": ", password);
    code = registering ? client.Register(app, user, password) : client.Login(app, user, password);
  } else {
    code = RunWithControl(app, client);
  }
  app.Shutdown();
  return code;
}

int Main(int argc, char** argv) {
  Arguments args;
  int code = 0;
  if (!Parse(argc, argv, args, code)) return code;
  return RunAsOnlyCopy(
      args.dir, [](const std::string& line) { Say(std::string(kProgram) + ": " + line); },
      [&args] { return RunClient(args); });
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) { return orv::Main(argc, argv); }
