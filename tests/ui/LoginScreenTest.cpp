// The login screen: what it saves, posts and tells, the first login's
// downloads, and a different user's fresh start.
#include <QTest>

#include "config/SettingsFiles.h"
#include "events/Events.h"
#include "events/Messages.h"
#include "events/Report.h"
#include "tests/ui/Suites.h"
#include "tests/ui/UiHarness.h"
#include "ui/Commands.h"
#include "ui/UILogin.h"

namespace orv::test {

// The tests play the service: after the typed login they post its result to the screen's own
// window. In a first login a second result to the same window stands for the sync settings.
class LoginScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void OpensWithTheStoredNetworkAndAutoLoginTicked();
  void LoginSavesTheChoicesAndPostsTheTypedUser();
  void FirstLoginPostsFourDownloadsAndTellsSuccessAfterTheSyncSettings();
  void FailedInitialDownloadTellsTheLoginFailure();
  void OrdinaryLoginTellsSuccessAtOnce();
  void DifferentUserStartsWithDefaultSystemSettings();
  void FailuresTellWhyAndSwitchAutoLoginOff_data();
  void FailuresTellWhyAndSwitchAutoLoginOff();
  void FailedLastRunOffersAnErrorReportFromTheLoginScreen();
  void CancelWithdrawsTheLogin();
};

namespace {

// A typed name other than storedUser makes the login that of a different user.
struct LoginSetup {
  bool firstLogin = false;
  std::string storedUser = "alice_01";
};

// Auto login is stored as off, so the start leads to the login screen. The counter of 5000 is a
// mark that shows later whether the statistics were kept or reset.
std::unique_ptr<UiHarness> LoginOpen(LoginSetup setup = {}) {
  auto h = std::make_unique<UiHarness>([&setup](SettingsData& s) {
    s.registrationStatus = true;
    s.activeStatus = 1;
    s.system.autoLogin = false;
    s.system.firstLogin = setup.firstLogin;
    s.system.connectType = 1;
    s.user.userName = setup.storedUser;
    s.user.server = "mail.example.test";
    s.statistics.fluxIn = 5000;
  });
  h->Start();
  return h;
}

// The returned screen may be used only while it is open; a test that closes it has to copy what it
// needs first.
UILogin* TypeAndLogIn(UiHarness& h, const QString& user, const QString& password) {
  h.Type("userName", user);
  h.Type("password", password);
  auto* screen = h.Top<UILogin>();
  screen->PressCommand(kCmdLogin);
  h.Settle();
  return screen;
}

// The code is the message's first parameter: S_OK for success, otherwise the reason of the
// failure.
void Done(UiHarness& h, WindowHandle window, Result code) {
  MessageRegistry::Instance().PostMessage(window, UM_REQUEST_DONE, code, 0);
  h.Settle();
}

}  // namespace

void LoginScreenTest::OpensWithTheStoredNetworkAndAutoLoginTicked() {
  auto h = LoginOpen();
  auto* screen = h->Top<UILogin>();
  QVERIFY(screen != nullptr);
  QVERIFY(screen->form().cmwap->isChecked());
  // Ticked although the stored setting is off.
  QVERIFY(screen->form().autoLogin->isChecked());
  QVERIFY(screen->form().userName->text().isEmpty());
}

void LoginScreenTest::LoginSavesTheChoicesAndPostsTheTypedUser() {
  auto h = LoginOpen();
  h->Type("userName", "alice_01");
  h->Type("password", "secret#1");
  auto* screen = h->Top<UILogin>();
  // Changes the stored connect type from 1 to 0, which the saved file must show below.
  screen->form().cmnet->setChecked(true);
  screen->PressCommand(kCmdLogin);
  h->Settle();

  QCOMPARE(screen->waitDialog().WaitingText(), QString("正在登录，请稍候!"));
  const auto logins = h->app.reporter.Posted<EventLogin>();
  QCOMPARE(logins.size(), 1u);
  QCOMPARE(logins[0]->window, screen->window());
  QCOMPARE(logins[0]->user.userName, std::string("alice_01"));
  QCOMPARE(logins[0]->user.password, std::string("secret#1"));
  QCOMPARE(logins[0]->user.server, std::string("mail.example.test"));
  SettingsData saved;
  QVERIFY(LoadConfig(h->app.GetProgramDirectory(), saved));
  QCOMPARE(saved.system.connectType, 0);
  QVERIFY(saved.system.autoLogin);
  // The typed user is the stored one, so the counters survive the login.
  QCOMPARE(h->Lock()->statistics.fluxIn, std::uint64_t{5000});
}

void LoginScreenTest::FirstLoginPostsFourDownloadsAndTellsSuccessAfterTheSyncSettings() {
  auto h = LoginOpen({.firstLogin = true});
  auto* screen = TypeAndLogIn(*h, "alice_01", "secret#1");
  // Drops the login event, so that the downloads are found at positions 0 to 3.
  h->app.reporter.ClearPosted();
  Done(*h, screen->window(), S_OK);

  const auto posted = h->app.reporter.Posted();
  QCOMPARE(posted.size(), 4u);
  QVERIFY(dynamic_cast<const EventFetchAccount*>(posted[0]) != nullptr);
  QVERIFY(dynamic_cast<const EventFetchSyncConfig*>(posted[1]) != nullptr);
  QVERIFY(dynamic_cast<const EventFetchFilter*>(posted[2]) != nullptr);
  QVERIFY(dynamic_cast<const EventFetchRss*>(posted[3]) != nullptr);
  QCOMPARE(static_cast<const IReportableEvent*>(posted[0])->window, WindowHandle{0});
  // Only the sync settings report to the login screen. The other three name no window, so their
  // results cannot be taken for the end of the initial download.
  QCOMPARE(static_cast<const IReportableEvent*>(posted[1])->window, screen->window());
  QCOMPARE(static_cast<const IReportableEvent*>(posted[2])->window, WindowHandle{0});
  QCOMPARE(static_cast<const IReportableEvent*>(posted[3])->window, WindowHandle{0});
  QVERIFY(screen->initialDownloadRunning());
  QVERIFY(screen->waitDialog().IsOpen());
  QCOMPARE(h->BoxCount(), 0);
  {
    // Held in a block of its own, so the settings are released before the next message is handled.
    auto s = h->Lock();
    QVERIFY(s->registrationStatus);
    QCOMPARE(s->activeStatus, 1);
    QVERIFY(!s->system.firstLogin);
  }

  Done(*h, screen->window(), S_OK);  // the sync settings arrived
  QVERIFY(!screen->waitDialog().IsOpen());
  QCOMPARE(h->BoxText(), QString("登录成功"));
  // Still the same four: the second success ends the download and does not start another.
  QCOMPARE(h->app.reporter.Posted().size(), 4u);
  SettingsData saved;
  QVERIFY(LoadLocal(h->app.GetProgramDirectory(), saved));
  QVERIFY(saved.registrationStatus);
  h->Answer(true);
  QVERIFY(h->window->TopScreen() == nullptr);
  QVERIFY(FirstLoginResultHandled());
}

void LoginScreenTest::FailedInitialDownloadTellsTheLoginFailure() {
  auto h = LoginOpen({.firstLogin = true});
  auto* screen = TypeAndLogIn(*h, "alice_01", "secret#1");
  Done(*h, screen->window(), S_OK);
  // The login itself succeeded; this second result is the failure of the sync settings and is told
  // like a failed login.
  Done(*h, screen->window(), E_SOCKET_RECV);
  QCOMPARE(h->BoxText(), QString("网络错误，请检查手机网络设置!"));
  QVERIFY(!screen->waitDialog().IsOpen());
  QVERIFY(!screen->initialDownloadRunning());
  QVERIFY(!h->Lock()->system.autoLogin);
  // The screen stays open, so the user can try again.
  QCOMPARE(h->window->TopScreen(), static_cast<Screen*>(screen));
}

void LoginScreenTest::OrdinaryLoginTellsSuccessAtOnce() {
  auto h = LoginOpen();
  auto* screen = TypeAndLogIn(*h, "alice_01", "secret#1");
  h->app.reporter.ClearPosted();
  Done(*h, screen->window(), S_OK);
  // Without the first-login flag nothing is downloaded, and the first result already brings the
  // success box.
  QVERIFY(h->app.reporter.Posted().empty());
  QCOMPARE(h->BoxText(), QString("登录成功"));
}

// The reset happens after the network and auto-login choices were taken,
// so those take their defaults too.
void LoginScreenTest::DifferentUserStartsWithDefaultSystemSettings() {
  auto h = LoginOpen();
  {
    auto s = h->Lock();
    // Values unlike the defaults checked below (30 against 1, true against false), so a reset
    // shows. The signature is the one that is expected to survive it.
    s->system.noopInterval = 30;
    s->system.powerLimit = true;
    s->system.signature = "-- bob";
  }
  h->Type("userName", "bob_0002");
  h->Type("password", "secret#1");
  auto* screen = h->Top<UILogin>();
  // Both choices are the opposite of what remains after the login: the reset turns connect type 1
  // into 0 and auto login on again.
  screen->form().cmwap->setChecked(true);
  screen->form().autoLogin->setChecked(false);
  screen->PressCommand(kCmdLogin);
  h->Settle();

  QVERIFY(screen->userChanged());
  {
    auto s = h->Lock();
    QCOMPARE(s->system.connectType, 0);
    QVERIFY(s->system.autoLogin);
    QCOMPARE(s->system.noopInterval, 1);
    QVERIFY(!s->system.powerLimit);
    QVERIFY(s->system.firstLogin);
    QCOMPARE(s->system.signature, std::string("-- bob"));
    QCOMPARE(s->statistics.fluxIn, std::uint64_t{0});
    QCOMPARE(s->user.userName, std::string("bob_0002"));
  }
  SettingsData counters;
  // Starts at 1, so the 0 below must have been read from the statistics file.
  counters.statistics.fluxIn = 1;
  QVERIFY(LoadStatistic(h->app.GetProgramDirectory(), counters));
  QCOMPARE(counters.statistics.fluxIn, std::uint64_t{0});

  h->app.reporter.ClearPosted();
  Done(*h, screen->window(), S_OK);
  // The stored setup was not a first login; the reset for the new user set that flag, hence four
  // downloads.
  QCOMPARE(h->app.reporter.Posted().size(), 4u);  // the downloads of a first login
}

// Codes 404 to 406 each have a text of their own, while 500 and a failed connection share the
// network message.
void LoginScreenTest::FailuresTellWhyAndSwitchAutoLoginOff_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("message");
  QTest::newRow("404") << 404 << "用户名错误";
  QTest::newRow("405") << 405 << "密码错误";
  QTest::newRow("406") << 406 << "用户状态错误";
  QTest::newRow("500") << 500 << "网络错误，请检查手机网络设置!";
  QTest::newRow("no connection") << int(E_SOCKET_CONN) << "网络错误，请检查手机网络设置!";
}

void LoginScreenTest::FailuresTellWhyAndSwitchAutoLoginOff() {
  QFETCH(int, code);
  QFETCH(QString, message);
  auto h = LoginOpen();
  auto* screen = TypeAndLogIn(*h, "alice_01", "secret#1");
  // The login has switched auto login on, so finding it off afterwards is the work of the failure.
  QVERIFY(h->Lock()->system.autoLogin);
  Done(*h, screen->window(), code);
  QCOMPARE(h->BoxText(), message);
  QVERIFY(!screen->waitDialog().IsOpen());
  QVERIFY(!h->Lock()->system.autoLogin);
  SettingsData saved;
  QVERIFY(LoadConfig(h->app.GetProgramDirectory(), saved));
  QVERIFY(!saved.system.autoLogin);
  // The typed name is kept for another attempt.
  QCOMPARE(screen->form().userName->text(), QString("alice_01"));
}

void LoginScreenTest::FailedLastRunOffersAnErrorReportFromTheLoginScreen() {
  auto h = LoginOpen();
  // The lock lasts only for this statement, so the login below can take the settings itself.
  h->Lock()->lastRunFailed = true;
  auto* screen = TypeAndLogIn(*h, "alice_01", "secret#1");
  // Copied now, because the screen is closed by the time the report's window is compared.
  const WindowHandle window = screen->window();
  Done(*h, window, S_OK);
  h->Answer(true);  // "登录成功"
  QCOMPARE(h->BoxText(), QString("上次运行出现错误，是否发送错误报告?"));
  // The login screen stays open behind the question and closes only once that is answered.
  QVERIFY(h->window->TopScreen() != nullptr);
  h->Answer(true);
  const auto reports = h->app.reporter.Posted<EventErrorReport>();
  QCOMPARE(reports.size(), 1u);
  QCOMPARE(reports[0]->window, window);
  QVERIFY(h->window->TopScreen() == nullptr);
}

void LoginScreenTest::CancelWithdrawsTheLogin() {
  auto h = LoginOpen();
  auto* screen = TypeAndLogIn(*h, "alice_01", "secret#1");
  // Fetched before the cancel, to check by address that this very login was withdrawn.
  const IEvent* login = h->app.reporter.Posted<EventLogin>()[0];
  screen->waitDialog().PressCancel();
  h->Settle();
  QCOMPARE(h->app.reporter.Cancelled().size(), 1u);
  QCOMPARE(h->app.reporter.Cancelled()[0], login);
  QVERIFY(!screen->waitDialog().IsOpen());
  QVERIFY(screen->waitDialog().Cancelled());
  QCOMPARE(h->window->TopScreen(), static_cast<Screen*>(screen));
}

ORV_UI_SUITE(LoginScreenTest);

}  // namespace orv::test

#include "LoginScreenTest.moc"
