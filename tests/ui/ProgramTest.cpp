// The program Orvantide as a real process (offscreen) in a program
// directory of its own against orvantide-service: one copy per user, shared
// with orvantided, and SIGTERM through the window's exit with Shutdown.
#include <sys/stat.h>

#include <QTest>
#include <chrono>
#include <filesystem>

#include "app/OrvantideApp.h"
#include "tests/integration/ClientHarness.h"
#include "tests/integration/HeadlessProcess.h"
#include "tests/integration/ServiceProcess.h"
#include "tests/support/Eventually.h"
#include "tests/support/TempDir.h"
#include "tests/ui/Suites.h"

namespace orv::test {

class ProgramTest : public QObject {
  Q_OBJECT

 private slots:
  void OneCopyPerUserAndSigtermEndsItInOrder();
};

void ProgramTest::OneCopyPerUserAndSigtermEndsItInOrder() {
  TempDir serviceDir;
  TempDir clientDir;
  TempDir runtimeDir;
  TempDir logDir;
  QCOMPARE(::chmod(runtimeDir.path().c_str(), 0700), 0);
  ServiceProcess service(serviceDir.path());
  QVERIFY(service.Start());
  QVERIFY(WriteSiteFile(clientDir.path(), service.ports()));
  // The program keeps its files in the directory it runs from.
  const std::string program = clientDir.File("Orvantide");
  std::filesystem::copy_file(ORV_WINDOW_BINARY, program);
  const auto process = [&](const std::string& name, std::vector<std::string> command = {}) {
    if (command.empty()) command = {program};
    return std::make_unique<HeadlessProcess>(clientDir.path(), runtimeDir.path(),
                                             logDir.File(name + ".err"), std::move(command));
  };
  const auto exists = [&](const char* name) {
    return std::filesystem::exists(clientDir.File(name));
  };

  auto window = process("window");
  QVERIFY(window->Start());
  QVERIFY(Eventually([&] { return exists(kErrorMarkFile); }));

  auto second = process("second");
  QCOMPARE(second->Run(), 255);
  QVERIFY(second->Stderr().find("another copy of the client runs") != std::string::npos);
  auto headless = process("headless", {ORV_HEADLESS_BINARY, "--dir", clientDir.path()});
  QCOMPARE(headless->Run(), 255);
  QVERIFY(!window->WaitFor(std::chrono::milliseconds(0)).has_value());

  window->Signal(SIGTERM);
  const std::optional<int> code = window->WaitFor(std::chrono::seconds(30));
  QVERIFY(code.has_value());
  QCOMPARE(*code, 0);
  QVERIFY(!exists(kErrorMarkFile));
  QVERIFY(exists("statistic.xml"));
}

ORV_UI_SUITE(ProgramTest);

}  // namespace orv::test

#include "ProgramTest.moc"
