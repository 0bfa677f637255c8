// The start-up paths of the main window and the login results it is told.
#include <QTest>

#include "config/SettingsFiles.h"
#include "events/Events.h"
#include "events/Messages.h"
#include "events/Report.h"
#include "tests/support/ClockScope.h"
#include "tests/support/Eventually.h"
#include "tests/support/RecordingTarget.h"
#include "tests/ui/Suites.h"
#include "tests/ui/UiHarness.h"
#include "ui/Commands.h"
#include "ui/UILogin.h"
#include "ui/UIRegister.h"

namespace orv::test {

// Each slot builds its own UiHarness, so settings, timers and windows do not carry over between
// tests. A slot whose name ends in _data fills the table for the slot of the same name, which then
// runs once per row. Q_OBJECT in a source file also needs the moc include at the end, or the slots
// are not found.
class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void FirstStartShowsTheLogoWithLoginAndRegister();
  void LogoKeysOpenTheirScreens();
  void RegisteredWithAutoLoginShowsTheBusyLogoAndLogsIn();
  void RegisteredWithoutAutoLoginOpensTheLoginScreen();
  void StartedWithACommandLine_data();
  void StartedWithACommandLine();
  void AutostartedActiveAccountStaysHiddenAfterTheLogin();
  void PendingForcedUpgradeIsAskedFirst();
  void RefusedForcedUpgradeEndsTheProgramAndAsksAgainNextTime();
  void LoginResults_data();
  void LoginResults();
  void NetworkFailureFillsTheLoginScreenWithTheStoredUser();
  void SecondSuccessfulLoginOfTheRunIsNotReported();
  void FailedLastRunOffersAnErrorReportAfterTheLogin();
};

void StartupTest::FirstStartShowsTheLogoWithLoginAndRegister() {
  UiHarness h;
  h.Start();
  QVERIFY(!h.window->IsWindowHidden());
  QVERIFY(h.window->logo().IsShown());
  QVERIFY(!h.window->logo().IsBusy());
  QCOMPARE(h.window->logo().softKeys().left()->text(), QString("登录"));
  QCOMPARE(h.window->logo().softKeys().right()->text(), QString("注册"));
  // Without a registered user the start-up posts no event; it waits for one of the two keys.
  QVERIFY(h.app.reporter.Posted().empty());
  QVERIFY(h.window->statusLine() == nullptr);
}

void StartupTest::LogoKeysOpenTheirScreens() {
  UiHarness h;
  h.Start();
  h.window->logo().softKeys().left()->click();
  h.Settle();
  QVERIFY(!h.window->logo().IsShown());
  QVERIFY(h.Top<UILogin>() != nullptr);

  // The left key has already replaced the logo in the first window, so the right key needs a
  // window that still shows it.
  UiHarness second;
  second.Start();
  second.window->logo().softKeys().right()->click();
  second.Settle();
  QVERIFY(second.Top<UIRegister>() != nullptr);
}

void StartupTest::RegisteredWithAutoLoginShowsTheBusyLogoAndLogsIn() {
  UiHarness h([](SettingsData& s) { MakeRegistered(s, true); });
  h.Start();
  QVERIFY(h.window->logo().IsShown());
  QVERIFY(h.window->logo().IsBusy());
  QVERIFY(h.window->logo().softKeys().left()->isHidden());
  // The logo is shown while TopScreen is null, so it does not count as a screen.
  QVERIFY(h.window->TopScreen() == nullptr);
  const auto logins = h.app.reporter.Posted<EventLogin>();
  QCOMPARE(logins.size(), 1u);
  // Window 0 names no screen to answer, so the result goes to the main window as UM_LOGIN_RESULT.
  QCOMPARE(logins[0]->window, WindowHandle{0});
  QCOMPARE(logins[0]->user.userName, std::string("alice_01"));
  QVERIFY(h.window->statusLine() != nullptr);

  // The test delivers the result itself; wParam carries the code, and 0 is success.
  h.Post(UM_LOGIN_RESULT, 0);
  QVERIFY(!h.window->logo().IsShown());
  QCOMPARE(h.BoxCount(), 0);
}

void StartupTest::RegisteredWithoutAutoLoginOpensTheLoginScreen() {
  UiHarness h([](SettingsData& s) { MakeRegistered(s, false); });
  h.Start();
  QVERIFY(!h.window->logo().IsShown());
  QVERIFY(h.Top<UILogin>() != nullptr);
  QVERIFY(h.app.reporter.Posted().empty());
}

// The row with 2 tells a check for "not 0" from a comparison with 1: both nonzero values must hide
// the window.
void StartupTest::StartedWithACommandLine_data() {
  QTest::addColumn<int>("activeStatus");
  QTest::addColumn<bool>("hidden");
  QTest::newRow("not active: shown") << 0 << false;
  QTest::newRow("active: hidden") << 1 << true;
  QTest::newRow("status 2: hidden") << 2 << true;
}

void StartupTest::StartedWithACommandLine() {
  QFETCH(int, activeStatus);
  QFETCH(bool, hidden);
  // The callback runs inside the harness constructor, before the window is built, so the window
  // sees the status from its first moment.
  UiHarness h([activeStatus](SettingsData& s) { s.activeStatus = activeStatus; });
  h.Start(/*hasCommandLine=*/true);
  QCOMPARE(h.window->IsWindowHidden(), hidden);
}

void StartupTest::AutostartedActiveAccountStaysHiddenAfterTheLogin() {
  UiHarness h([](SettingsData& s) { MakeRegistered(s, true); });
  h.Start(/*hasCommandLine=*/true);
  QVERIFY(h.window->IsWindowHidden());
  QVERIFY(!h.window->logo().IsShown());
  // Hiding the window does not hold back the automatic login.
  QCOMPARE(h.app.reporter.Posted<EventLogin>().size(), 1u);
  h.Post(UM_LOGIN_RESULT, 0);
  QVERIFY(h.window->IsWindowHidden());
  QCOMPARE(h.BoxCount(), 0);
}

void StartupTest::PendingForcedUpgradeIsAskedFirst() {
  // The manual clock stands still during the test, which lets the stored profile time be compared
  // for equality with the current time further down.
  ClockScope clock;
  UiHarness h([](SettingsData& s) {
    MakeRegistered(s, true);
    s.forcedUpgradePending = true;
    s.platform = "POCKETPC";
    s.partnerId = "77";
  });
  h.Start();
  QCOMPARE(h.BoxText(), QString("系统需要强制升级，请选择确定，否则系统将自动退出!"));
  // While the question is open neither the profile nor the login has been posted; both wait for
  // the answer.
  QVERIFY(h.app.reporter.Posted().empty());
  h.Answer(true);
  const auto profiles = h.app.reporter.Posted<EventProfile>();
  QCOMPARE(profiles.size(), 1u);
  QCOMPARE(profiles[0]->window, WindowHandle{0});
  const ProfileRecord& p = profiles[0]->profile;
  QCOMPARE(p.platform, std::string("POCKETPC"));
  QCOMPARE(p.device + "," + p.charset + "," + p.screen, std::string("dopod,UTF-8,320*240"));
  QCOMPARE(p.partnerId, std::string("77"));
  QCOMPARE(h.Lock()->lastProfileTime, clock->UtcNow());
  // Then the start-up goes on: the login.
  QCOMPARE(h.app.reporter.Posted<EventLogin>().size(), 1u);
  QVERIFY(h.window->waitDialog().isHidden());
}

void StartupTest::RefusedForcedUpgradeEndsTheProgramAndAsksAgainNextTime() {
  UiHarness h([](SettingsData& s) {
    MakeRegistered(s, true);
    s.forcedUpgradePending = true;
  });
  h.Start();
  h.Answer(false);
  // The flag is set by the callback the harness hands to the window, so the window has asked for
  // the end of the program itself.
  QVERIFY(h.exited);
  QCOMPARE(h.app.shutdowns.load(), 1);
  QVERIFY(h.app.reporter.Posted<EventLogin>().empty());
  // Read back from disk, not from the settings in memory, because the file is what the next run
  // starts from. The flag must still be true there, or the question would not come again.
  SettingsData reread;
  QVERIFY(LoadLocal(h.app.GetProgramDirectory(), reread));
  QVERIFY(reread.forcedUpgradePending);
}

// The network text belongs to the codes 0xFAC03205 to 0xFAC03209, both ends included. The rows
// 0xFAC03204 and 0xFAC0320A lie just outside and pin the two edges. Of the small codes, 406 and
// 500 share one text, and 407 has none although it lies next to 406. An empty message means that
// no box is expected.
void StartupTest::LoginResults_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("message");
  const QString network = "网络错误，请检查手机网络设置!";
  QTest::newRow("E_FAIL, below 0xFAC03205") << int(E_FAIL) << "";
  QTest::newRow("0xFAC03204") << int(ToResult(0xFAC03204u)) << "";
  QTest::newRow("0xFAC03205") << int(E_WRONG_RESPONSE) << network;
  QTest::newRow("0xFAC03208") << int(E_SOCKET_CONN) << network;
  QTest::newRow("0xFAC03209") << int(E_RECV_TIMEOUT) << network;
  QTest::newRow("0xFAC0320A") << int(ToResult(0xFAC0320Au)) << "";
  QTest::newRow("success") << 0 << "";
  QTest::newRow("404") << 404 << "用户名错误";
  QTest::newRow("405") << 405 << "密码错误";
  QTest::newRow("406") << 406 << "帐户状态错误,不能进行操作";
  QTest::newRow("500") << 500 << "帐户状态错误,不能进行操作";
  QTest::newRow("407") << 407 << "";
}

// After each message the login screen opens; otherwise nothing is seen.
void StartupTest::LoginResults() {
  QFETCH(int, code);
  QFETCH(QString, message);
  UiHarness h([](SettingsData& s) { MakeRegistered(s, true); });
  h.Start();
  h.Post(UM_LOGIN_RESULT, code);
  QVERIFY(!h.window->logo().IsShown());
  // BoxText gives a null string when no box is visible, and QString compares null and empty as
  // equal, so the rows with an empty message pass without a box.
  QCOMPARE(h.BoxText(), message);
  if (!message.isEmpty()) {
    QCOMPARE(h.Box()->windowTitle(), QString("提示"));
    // The login screen must wait until the box is answered.
    QVERIFY(h.window->TopScreen() == nullptr);
    h.Answer(true);
  }
  // Checks both directions: a row with a message must end on the login screen, a row without one
  // must not.
  QCOMPARE(h.Top<UILogin>() != nullptr, !message.isEmpty());
}

void StartupTest::NetworkFailureFillsTheLoginScreenWithTheStoredUser() {
  UiHarness h([](SettingsData& s) { MakeRegistered(s, true); });
  h.Start();
  h.Post(UM_LOGIN_RESULT, E_SOCKET_CONN);
  h.Answer(true);
  // The screen opens filled because the failure was the network's and the stored user may well be
  // right.
  auto* login = h.Top<UILogin>();
  QVERIFY(login != nullptr);
  QCOMPARE(login->form().userName->text(), QString("alice_01"));
  QCOMPARE(login->form().password->text(), QString("secret#1"));
  QVERIFY(login->form().autoLogin->isChecked());
  // The flag is used once: the next login screen starts empty.
  h.Post(UM_SHOW_LOGIN);
  // Fetched again, since `login` points to the screen opened after the failure.
  QVERIFY(h.Top<UILogin>()->form().userName->text().isEmpty());
}

// The engine reports a login without a window through ReportResult; once
// the main window has handled the first success, later successes stay
// quiet and failures still arrive.
void StartupTest::SecondSuccessfulLoginOfTheRunIsNotReported() {
  UiHarness h([](SettingsData& s) { MakeRegistered(s, true); });
  h.Start();
  UserRecord user;
  EventLogin login(user);
  // Goes through ReportResult instead of h.Post, because the decision to keep later successes
  // quiet lies on that path.
  ReportResult(login, S_OK);
  h.Settle();
  QVERIFY(FirstLoginResultHandled());

  RecordingTarget later(kMainWindowClass);  // now the newest main window
  ReportResult(login, S_OK);
  // The failure is reported last on purpose. Had the success before it been posted too, it would
  // be the first message and the check of wParam would fail.
  ReportResult(login, E_WRONG_PASSWORD);
  QVERIFY(Eventually([&] { return later.count() == 1; }));
  QCOMPARE(later.messages()[0].message, UM_LOGIN_RESULT);
  QCOMPARE(later.messages()[0].wParam, MessageParam{E_WRONG_PASSWORD});
}

void StartupTest::FailedLastRunOffersAnErrorReportAfterTheLogin() {
  UiHarness h([](SettingsData& s) {
    MakeRegistered(s, true);
    s.lastRunFailed = true;
  });
  h.Start();
  h.Post(UM_LOGIN_RESULT, 0);
  QCOMPARE(h.BoxText(), QString("上次运行出现错误，是否发送错误报告?"));
  // The flag is cleared as soon as the question is shown, before the answer, so the same failure
  // is not offered twice. The lock is a temporary and is released at the end of this statement,
  // before the answer is given.
  QVERIFY(!h.Lock()->lastRunFailed);
  h.Answer(true);
  const auto reports = h.app.reporter.Posted<EventErrorReport>();
  QCOMPARE(reports.size(), 1u);
  QVERIFY(reports[0]->description.empty());
  QCOMPARE(reports[0]->errorType, 0);
  QCOMPARE(h.BoxCount(), 0);
}

// Defines a static object whose constructor adds the suite to the list before main runs. The class
// name becomes the text that main compares with its first argument.
ORV_UI_SUITE(StartupTest);

}  // namespace orv::test

#include "StartupTest.moc"
