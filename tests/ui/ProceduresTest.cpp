// Low battery, reset, exit, the mail-sent notice and the restore from the
// tray.
#include <QTest>
#include <filesystem>
#include <fstream>

#include "config/SettingsFiles.h"
#include "events/Events.h"
#include "events/Messages.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"
#include "tests/ui/Suites.h"
#include "tests/ui/UiHarness.h"
#include "ui/Commands.h"
#include "ui/UILogin.h"

namespace orv::test {

class ProceduresTest : public QObject {
  Q_OBJECT

 private slots:
  void BatteryAlertClosesTheProgramAfter10SecondsWithoutAnAnswer();
  void BatteryAlertOkClosesAtOnce();
  void BatteryAlertCancelSwitchesPowerProtectionOff();
  void BatteryAlertIsAskedOnceWhileOpen();
  void ResetAsksThenEmptiesEverythingAndExits();
  void ResetStopsWhenTheStoreCannotBeOpened();
  void ResetFromTheServiceDoesNotAsk();
  void ExitAsksThenShutsDownBehindTheLogo();
  void ClosingTheWindowAsksAsExitDoes();
  void MailSentShowsTheWindowAndHidesItAgain_data();
  void MailSentShowsTheWindowAndHidesItAgain();
  void TrayTapRestoresTheWindow();
  void TrayTapOnAnUnregisteredClientStartsAgain();
};

namespace {

// A registered and logged-in client with a user name and one account, so that a reset has
// something to empty. `powerLimit` switches the power protection on for the battery tests.
std::unique_ptr<UiHarness> Running(bool powerLimit = false) {
  auto h = std::make_unique<UiHarness>([powerLimit](SettingsData& s) {
    s.registrationStatus = true;
    s.activeStatus = 1;
    s.system.autoLogin = true;
    s.system.powerLimit = powerLimit;
    s.user.userName = "alice_01";
    s.accounts.push_back(MailAccount{});
  });
  h->Start();
  h->Post(UM_LOGIN_RESULT, 0);
  return h;
}

}  // namespace

void ProceduresTest::BatteryAlertClosesTheProgramAfter10SecondsWithoutAnAnswer() {
  auto h = Running(true);
  // A screen is opened first so that the alert has something to close.
  h->Command(kCmdAbout);
  h->Post(UM_LOW_BATTERY);
  QVERIFY(h->window->TopScreen() == nullptr);  // the open screens closed
  QCOMPARE(h->BoxText(),
           QString("手机电池已经达到了您设置的电量控制点，墨隼系统即将退出，请您确认．"));
  // One millisecond before the limit the program still runs; the next one ends it, with a single
  // shutdown and the unanswered box gone.
  h->Advance(OrvantideUI::kBatteryAlertMs - 1);
  QVERIFY(!h->window->exiting());
  h->Advance(1);
  QVERIFY(h->window->exiting());
  QVERIFY(h->exited);
  QCOMPARE(h->app.shutdowns.load(), 1);
  QCOMPARE(h->BoxCount(), 0);
  QVERIFY(h->Lock()->system.powerLimit);  // nobody answered Cancel
}

// The manual time is never moved on here, so the exit can come only from the answer and not from
// the alert's timer.
void ProceduresTest::BatteryAlertOkClosesAtOnce() {
  auto h = Running(true);
  h->Post(UM_LOW_BATTERY);
  h->Answer(true);
  QVERIFY(h->exited);
}

// Cancel has three effects: the protection is switched off in memory, the change is saved, and the
// pending exit is called off.
void ProceduresTest::BatteryAlertCancelSwitchesPowerProtectionOff() {
  auto h = Running(true);
  h->Post(UM_LOW_BATTERY);
  h->Answer(false);
  QCOMPARE(h->BoxText(), QString("已经取消了您的电源保护设置，请您确认．"));
  QVERIFY(!h->Lock()->system.powerLimit);
  SettingsData saved;
  // Set to true beforehand, so the false found after loading must come from the file and not from
  // a default.
  saved.system.powerLimit = true;
  QVERIFY(LoadConfig(h->app.GetProgramDirectory(), saved));
  QVERIFY(!saved.system.powerLimit);
  // Twice the alert's time passes without an exit, which shows that the answer stopped the timer
  // as well.
  h->Advance(OrvantideUI::kBatteryAlertMs * 2);
  QVERIFY(!h->window->exiting());
}

// A second alert while the first is open neither adds a box nor restarts the time: 5000 ms before
// it and 5000 ms after it make up the first alert's 10 seconds.
void ProceduresTest::BatteryAlertIsAskedOnceWhileOpen() {
  auto h = Running(true);
  h->Post(UM_LOW_BATTERY);
  h->Advance(5000);
  h->Post(UM_LOW_BATTERY);
  QCOMPARE(h->BoxCount(), 1);
  h->Advance(5000);  // the first alert's 10 seconds
  QVERIFY(h->exited);
}

// Follows a complete reset: refused once without effect, then confirmed. Settings, mail and
// contact backup are cleared, and the program ends only after the closing message is answered.
void ProceduresTest::ResetAsksThenEmptiesEverythingAndExits() {
  auto h = Running();
  std::filesystem::create_directories(h->File("PIMBackup"));
  std::ofstream(h->File("PIMBackup/1.vcf")) << "BEGIN:VCARD";
  h->Lock()->statistics.mailIn = 7;
  h->Command(kCmdReset);
  QCOMPARE(h->BoxText(), QString("墨隼被重置将自动退出并删除您的邮件和配置信息."));
  h->Answer(false);
  QCOMPARE(h->Lock()->user.userName, std::string("alice_01"));

  h->Command(kCmdReset);
  h->Answer(true);
  {
    // The hold on the settings is kept to this block, because the later answer starts the exit,
    // which may need them.
    auto s = h->Lock();
    QVERIFY(s->user.userName.empty());
    QVERIFY(s->accounts.empty());
    QVERIFY(!s->registrationStatus);
    QCOMPARE(s->statistics.mailIn, 0u);
  }
  // The settings files must exist after the reset: their contents go back to defaults, but the
  // files themselves are not removed.
  for (const char* file : {"statistic.xml", "local.xml", "config.xml", "filter.xml"}) {
    QVERIFY2(std::filesystem::exists(h->File(file)), file);
  }
  QCOMPARE(h->app.cleanedDays.load(), -1);
  QVERIFY(!std::filesystem::exists(h->File("PIMBackup")));
  QCOMPARE(h->BoxText(), QString("系统数据删除成功,开始退出"));
  // The exit waits for the box, so the user can read the message before the window goes.
  QVERIFY(!h->window->exiting());
  h->Answer(true);
  QVERIFY(h->exited);
}

void ProceduresTest::ResetStopsWhenTheStoreCannotBeOpened() {
  // A log directory of its own lets the reason for the failure be searched for in log.txt, where
  // the message sends the user.
  TempDir logDir;
  LogScope log(logDir.path());
  auto h = Running();
  std::filesystem::create_directories(h->File("PIMBackup"));
  h->app.cleanResult.store(E_STORE_OPEN);
  h->Command(kCmdReset);
  h->Answer(true);
  // Shows the order of a reset. The settings are already empty when the store fails to open, the
  // backup folder comes later and is therefore still there, and the exit is dropped.
  QVERIFY(h->Lock()->user.userName.empty());
  QVERIFY(std::filesystem::exists(h->File("PIMBackup")));
  QCOMPARE(h->BoxText(),
           QString("配置信息已恢复默认，但邮件无法删除，墨隼继续运行，原因请见 log.txt。"));
  h->Answer(true);
  QVERIFY(!h->window->exiting());
  std::ifstream in(logDir.File("log.txt"));
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  QVERIFY(text.find("The client's mail could not be deleted") != std::string::npos);
}

void ProceduresTest::ResetFromTheServiceDoesNotAsk() {
  auto h = Running();
  // The push tunnel sends it and waits: answered before the reset runs.
  QCOMPARE(MessageRegistry::Instance().SendMessage(h->window->window(), UM_RESET, 0, 0),
           MessageParam{0});
  // The reset itself runs while the queue is worked off. The first box is already the closing
  // message, as no question comes before it.
  h->Settle();
  QVERIFY(h->Lock()->user.userName.empty());
  QCOMPARE(h->BoxText(), QString("系统数据删除成功,开始退出"));
}

void ProceduresTest::ExitAsksThenShutsDownBehindTheLogo() {
  auto h = Running();
  h->Command(kCmdExit);
  QCOMPARE(h->BoxText(), QString("即将退出系统,停止墨隼服务,请您确认!"));
  h->Answer(false);
  QVERIFY(!h->window->exiting());
  h->Command(kCmdExit);
  // Shutdown runs on the dispatcher; until it is done the logo shows.
  h->Answer(true, /*settle=*/false);
  // Looks at the state between the answer and the end of the shutdown, which settling would have
  // skipped. The busy logo is up, while the tray icon and the window's registration are already
  // gone, so no new message can find the window.
  QVERIFY(h->window->exiting());
  QVERIFY(h->window->logo().IsShown());
  QVERIFY(h->window->logo().IsBusy());
  QVERIFY(!h->window->tray().added());
  QCOMPARE(MessageRegistry::Instance().FindWindow(kMainWindowClass), WindowHandle{0});
  h->Settle();
  QCOMPARE(h->app.shutdowns.load(), 1);
  QVERIFY(h->exited);
  // The logo goes away only once the shutdown has run to its end.
  QVERIFY(!h->window->logo().IsShown());
  // After the shutdown nothing reaches the engine any more.
  h->window->Command(kCmdCheckMail);
  h->Settle();
  QVERIFY(h->app.reporter.Posted<EventListEmail>().empty());
}

// The close request is not carried out but turned into the exit question, so the window must still
// be visible behind the box.
void ProceduresTest::ClosingTheWindowAsksAsExitDoes() {
  auto h = Running();
  h->window->close();
  h->Settle();
  QVERIFY(h->window->isVisible());
  QCOMPARE(h->BoxText(), QString("即将退出系统,停止墨隼服务,请您确认!"));
}

void ProceduresTest::MailSentShowsTheWindowAndHidesItAgain_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("message");
  QTest::newRow("sent") << 0 << "邮件发送成功";
  QTest::newRow("not sent") << int(E_SOCKET_SEND) << "邮件发送失败";
}

// The notice brings a hidden window forward, and answering it restores the state from before. A
// window that was already visible stays so, and both results, sent and not sent, follow the same
// path.
void ProceduresTest::MailSentShowsTheWindowAndHidesItAgain() {
  QFETCH(int, code);
  QFETCH(QString, message);
  auto h = Running();
  h->Command(kCmdHide);
  QVERIFY(h->window->IsWindowHidden());
  h->Post(UM_MAIL_SENT, code);
  QVERIFY(!h->window->IsWindowHidden());
  QCOMPARE(h->BoxText(), message);
  h->Answer(true);
  QVERIFY(h->window->IsWindowHidden());
  // A visible window stays visible.
  h->Post(UM_TRAY_NOTIFY, kTrayIconId, kTrayLeftButtonDown);
  h->Post(UM_MAIL_SENT, code);
  h->Answer(true);
  QVERIFY(!h->window->IsWindowHidden());
}

void ProceduresTest::TrayTapRestoresTheWindow() {
  auto h = Running();
  // Switched off after the start, so that restoring the window ends at the login screen instead of
  // a login in the background.
  h->Lock()->system.autoLogin = false;
  h->Command(kCmdAbout);
  h->Command(kCmdHide);
  h->Post(UM_TRAY_NOTIFY, kTrayIconId, 514);  // button up: nothing
  QVERIFY(h->window->IsWindowHidden());
  h->Post(UM_TRAY_NOTIFY, kTrayIconId, kTrayLeftButtonDown);
  QVERIFY(!h->window->IsWindowHidden());
  QVERIFY(!h->window->hiddenByUser());
  // Not logged in and no auto login: the login screen opens.
  QVERIFY(h->Top<UILogin>() != nullptr);
}

// With no registration the tap does not bring back the open registration screen: it is closed, and
// the client is at the logo again, idle and ready for a new choice.
void ProceduresTest::TrayTapOnAnUnregisteredClientStartsAgain() {
  UiHarness h;
  h.Start();
  h.window->logo().softKeys().right()->click();  // registration open
  h.Settle();
  h.Post(UM_TRAY_NOTIFY, kTrayIconId, kTrayLeftButtonDown);
  QVERIFY(h.window->TopScreen() == nullptr);
  QVERIFY(h.window->logo().IsShown());
  QVERIFY(!h.window->logo().IsBusy());
}

ORV_UI_SUITE(ProceduresTest);

}  // namespace orv::test

#include "ProceduresTest.moc"
