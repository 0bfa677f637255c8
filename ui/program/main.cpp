// Orvantide: the client with its window. One copy per user (a later start
// brings the running one forward and ends with -1); the files live in the
// directory of the program; any argument (the autostart entry's "abc")
// starts it hidden in the tray. The menu's exit, the reset, the low
// battery and SIGTERM, SIGINT or SIGHUP all end it through the main
// window's exit: the busy logo while the application shuts down in order.
#include <QApplication>
#include <QSystemTrayIcon>
#include <iostream>
#include <memory>
#include <string>

#include "app/OrvantideApp.h"
#include "app/ProgramStart.h"
#include "platform/ProgramDirectory.h"
#include "platform/StopSignals.h"
#include "sms/ModemManagerSmsTransport.h"
#include "ui/LocalFile.h"
#include "ui/OrvantideUI.h"
#include "ui/ProgressDialog.h"
#include "ui/Prompts.h"
#include "ui/StringTable.h"
#include "ui/Theme.h"
#include "ui/UiTimers.h"

namespace orv {
namespace {

constexpr char kProgram[] = "Orvantide";
constexpr int kExitFailed = 1;

void Say(const std::string& line) { std::cerr << kProgram << ": " << line << std::endl; }

// The application could not start: the user is told in a box, since a
// program started from the desktop has no terminal to read.
int StartFailed(const std::string& dir) {
  Say("the client could not start (see " + dir + "log.txt)");
  Notice(nullptr, Text(IDS_START_FAILED), [] { QApplication::quit(); });
  QApplication::exec();
  return kExitFailed;
}

int RunWindow(const std::string& dir, bool hasCommandLine) {
  ProgressDialogs progressDialogs;
  AppOptions options;
  options.programDirectory = dir;
  options.progressDialogs = progressDialogs.Factory();
  OrvantideApp app(std::move(options));
  (void)app.Initialize();  // IsRunning tells whether it started; it logs why not
  if (!app.IsRunning()) {
    app.Shutdown();
    return StartFailed(dir);
  }
  const std::unique_ptr<ISmsTransport> sms = MakeSystemSmsTransport();
  QtUiTimers timers;
  MainWindowParts parts;
  parts.app = &app;
  parts.sms = sms.get();
  parts.timers = &timers;
  parts.trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
  parts.openFile = OpenLocalFile;
  parts.exited = [] { QApplication::quit(); };
  OrvantideUI window(std::move(parts));
  // A stop signal takes the menu's way out, without the question.
  StopSignalThread stopSignals([&window] {
    QMetaObject::invokeMethod(
        &window, [&window] { window.CloseMainWindow(); }, Qt::QueuedConnection);
  });
  window.Start(hasCommandLine);
  const int code = QApplication::exec();
  // The exit ran Shutdown already; this only covers a loop that ended
  // another way.
  app.Shutdown();
  return code;
}

int Main(int argc, char** argv) {
  const std::string dir = ProgramDirectory();
  if (dir.empty()) {
    Say("the program directory is unknown");
    return kExitFailed;
  }
  return RunAsOnlyCopy(dir, Say, [&] {
    QApplication qt(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    theme::ApplyApplicationFont();
    // Qt has taken its own options (-platform and the like) out of argv.
    return RunWindow(dir, argc > 1);
  });
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) { return orv::Main(argc, argv); }
