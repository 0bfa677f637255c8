// The main window and its screens over the application object against
// orvantide-service on 127.0.0.1: results and questions come from the
// engine's own threads through the window registry.
#include <QTest>
#include <filesystem>
#include <mutex>

#include "app/OrvantideApp.h"
#include "config/SettingsFiles.h"
#include "protocol/LogicFactory.h"
#include "tests/integration/ClientHarness.h"
#include "tests/integration/ServiceProcess.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"
#include "tests/ui/Suites.h"
#include "tests/ui/UiHarness.h"
#include "ui/AccountKindStep.h"
#include "ui/Commands.h"
#include "ui/FilterEntryStep.h"
#include "ui/PublicMailboxStep.h"
#include "ui/ServerSettingsStep.h"
#include "ui/UIAccount.h"
#include "ui/UIFilter.h"
#include "ui/UILogin.h"
#include "ui/UIRegister.h"

namespace orv::test {

class ServiceTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void RegisterThenLogInThroughTheScreens();
  void WrongPasswordIsToldByTheLoginScreen();
  void OptionalUpgradeFromTheMenuIsAskedAndOpenedOnYes();
  void RefusedForcedUpgradeEndsTheProgram();
  void LoggedInTheWindowShowsTheServiceWorkingAndExitsInOrder();
  void MailboxesAreAddedChangedAndRemovedThroughTheScreens();
  void FiltersAreAddedAndChangedThroughTheScreens();

 private:
  // Registers through the screen; the mailbox list opens next with a new
  // mailbox's first step, which are closed unless `keepAccounts`.
  bool Register(const QString& name, const QString& password, bool keepAccounts = false);
  bool LogIn(const QString& name, const QString& password, const QString& told);
  // Registers `name` and logs in, so that the push tunnel brings the
  // service's changes.
  bool ReadyUser(const QString& name);
  // Presses `command` on the screen in front and waits for the box telling
  // `told`, which it closes.
  bool PressAndWait(int command, const QString& told);
  // The service's listing (`account list USER`, `filter list USER`, ...).
  std::string Listing(std::vector<std::string> args);
  std::vector<std::string> Opened() {
    std::lock_guard<std::mutex> guard(mutex_);
    return opened_;
  }

  std::unique_ptr<TempDir> serviceDir_;
  std::unique_ptr<TempDir> clientDir_;
  std::unique_ptr<LogScope> log_;
  std::unique_ptr<ServiceProcess> service_;
  std::unique_ptr<OrvantideApp> app_;
  std::unique_ptr<UiHarness> h_;
  std::mutex mutex_;
  std::vector<std::string> opened_;  // by the engine's I/O thread
};

// The order matters: the service must be running before its ports can be written to the site file,
// and that file must exist before the application is initialized. The window comes last because it
// works on the application.
void ServiceTest::init() {
  // Needs no lock, as no application and so no engine thread exists yet.
  opened_.clear();
  serviceDir_ = std::make_unique<TempDir>();
  clientDir_ = std::make_unique<TempDir>();
  log_ = std::make_unique<LogScope>(clientDir_->path());
  service_ = std::make_unique<ServiceProcess>(serviceDir_->path());
  QVERIFY(service_->Start());
  QVERIFY(WriteSiteFile(clientDir_->path(), service_->ports()));
  AppOptions options;
  options.programDirectory = clientDir_->path();
  options.wrapFactory = [this](std::unique_ptr<ILogicFactory> factory, IEventReporter&) {
    // The cast holds only while the application hands over a LogicFactory. The same factory is
    // returned after the opener is set, so nothing else about the engine changes.
    static_cast<LogicFactory*>(factory.get())->SetUrlOpener([this](const std::string& url) {
      std::lock_guard<std::mutex> guard(mutex_);
      opened_.push_back(url);
      return true;
    });
    return factory;
  };
  app_ = std::make_unique<OrvantideApp>(std::move(options));
  QCOMPARE(app_->Initialize(), S_OK);
  h_ = std::make_unique<UiHarness>(*app_);
  h_->Start();
}

// Takes things down in reverse: the window uses the application, and the application talks to the
// service. Ending the application here also stops its use of the mutex and the list, which as
// later members would otherwise be destroyed before it.
void ServiceTest::cleanup() {
  h_.reset();
  app_.reset();
  service_.reset();
  log_.reset();
}

bool ServiceTest::Register(const QString& name, const QString& password, bool keepAccounts) {
  h_->window->logo().softKeys().right()->click();
  h_->Settle();
  if (h_->Top<UIRegister>() == nullptr) return false;
  h_->Type("userName", name);
  h_->Type("password", password);
  h_->Type("confirmation", password);
  h_->Top<UIRegister>()->PressCommand(kCmdRegister);
  // On success the screen closes without a message and the mailboxes open.
  if (!QTest::qWaitFor([&] { return h_->Top<UIAccount>() != nullptr; }, 20000)) return false;
  if (h_->Top<UIRegister>() != nullptr || h_->BoxCount() != 0) return false;
  if (keepAccounts) return true;
  h_->Top<UIAccount>()->TopStep()->PressCommand(kCmdCancel);
  h_->Top<UIAccount>()->PressCommand(kCmdBack);
  h_->Settle();
  return h_->window->TopScreen() == nullptr;
}

// True means that the expected text was shown, whether it tells of success or of failure. Any
// other message runs into the time limit and gives false.
bool ServiceTest::LogIn(const QString& name, const QString& password, const QString& told) {
  h_->Post(UM_SHOW_LOGIN);
  if (h_->Top<UILogin>() == nullptr) return false;
  h_->Type("userName", name);
  h_->Type("password", password);
  h_->Top<UILogin>()->PressCommand(kCmdLogin);
  return QTest::qWaitFor([&] { return h_->BoxText() == told; }, 20000);
}

void ServiceTest::RegisterThenLogInThroughTheScreens() {
  QVERIFY(Register("alice_01", "secret#1"));
  {
    auto s = h_->Lock();
    QVERIFY(s->registrationStatus);
    QCOMPARE(s->user.userName, std::string("alice_01"));
    QVERIFY(!s->system.firstLogin);
  }
  QVERIFY(h_->window->statusLine() != nullptr);

  QVERIFY(LogIn("alice_01", "secret#1", "登录成功"));
  h_->Answer(true);
  QVERIFY(h_->window->TopScreen() == nullptr);
  QVERIFY(h_->Lock()->loggedIn);
}

void ServiceTest::WrongPasswordIsToldByTheLoginScreen() {
  QVERIFY(Register("bob_0001", "secret#1"));
  QVERIFY(LogIn("bob_0001", "wrong#pw", "密码错误"));
  QVERIFY(h_->Top<UILogin>() != nullptr);
  QVERIFY(!h_->Lock()->system.autoLogin);
}

void ServiceTest::OptionalUpgradeFromTheMenuIsAskedAndOpenedOnYes() {
  QCOMPARE(service_->Command({"upgrade", "set", "http://example.test/orvantide.cab"}), 0);
  QVERIFY(Register("carol_01", "secret#1"));
  h_->Command(kCmdCheckUpgrade);
  // Asked by the engine's I/O thread, which waits for the answer.
  QVERIFY(QTest::qWaitFor([&] { return h_->BoxText() == "检测到新版本，是否需要升级?"; }, 20000));
  QVERIFY(!h_->window->waitDialog().IsOpen());
  QVERIFY(Opened().empty());
  h_->Answer(true);
  QVERIFY(QTest::qWaitFor([&] { return !Opened().empty(); }, 20000));
  QCOMPARE(Opened(), std::vector<std::string>{"http://example.test/orvantide.cab"});
}

void ServiceTest::RefusedForcedUpgradeEndsTheProgram() {
  QCOMPARE(service_->Command({"upgrade", "set", "http://example.test/orvantide.cab", "--must"}), 0);
  QVERIFY(Register("dave_001", "secret#1"));
  h_->Command(kCmdCheckUpgrade);
  QVERIFY(QTest::qWaitFor(
      [&] { return h_->BoxText() == "系统需要强制升级，请选择确定，否则系统将自动退出!"; }, 20000));
  h_->Answer(false);
  QVERIFY(QTest::qWaitFor([&] { return h_->exited; }, 20000));
  QVERIFY(!app_->IsRunning());
  QVERIFY(Opened().empty());
  SettingsData saved;
  QVERIFY(LoadLocal(clientDir_->path(), saved));
  QVERIFY(saved.forcedUpgradePending);
}

// A user the service knows logs in on a fresh client: the first login's
// downloads, the status line once the engine works, then the menu's exit
// runs the application's Shutdown (no "error.mark" left behind).
void ServiceTest::LoggedInTheWindowShowsTheServiceWorkingAndExitsInOrder() {
  std::string output;
  // The user is created on the service alone, with the password passed as input. The client has
  // never registered, so what it knows of this user comes from the login.
  QCOMPARE(service_->Command({"user", "add", "erin_001"}, "secret#1\n", output), 0);
  // The mark exists while the program runs. Checking it here gives meaning to its absence after
  // the exit, which would otherwise also hold if it had never been written.
  QVERIFY(std::filesystem::exists(clientDir_->File(kErrorMarkFile)));
  QVERIFY(LogIn("erin_001", "secret#1", "登录成功"));
  h_->Answer(true);
  QVERIFY(h_->window->TopScreen() == nullptr);
  QVERIFY(h_->window->statusLine() != nullptr);
  // The status line follows the service every 3 seconds of the window's
  // timers; the engine gets there on its own threads.
  QVERIFY(QTest::qWaitFor(
      [&] {
        // Every poll moves the window's clock on by a whole interval, so the status is read again
        // without waiting 3 real seconds. Only the engine's progress takes real time.
        h_->Advance(OrvantideUI::kStatusIntervalMs);
        return h_->window->statusLine()->text() == "系统工作正常";
      },
      20000));
  QCOMPARE(h_->window->tray().look(), TrayLook::kNormal);

  h_->Command(kCmdExit);
  QCOMPARE(h_->BoxText(), QString("即将退出系统,停止墨隼服务,请您确认!"));
  h_->Answer(true);
  QVERIFY(QTest::qWaitFor([&] { return h_->exited; }, 20000));
  QVERIFY(!app_->IsRunning());
  QVERIFY(!std::filesystem::exists(clientDir_->File(kErrorMarkFile)));
  QVERIFY(std::filesystem::exists(clientDir_->File("statistic.xml")));
  SettingsData saved;
  // The name was never entered into a settings file by the test, so finding it here shows that the
  // login's result was written to disk.
  QVERIFY(LoadConfig(clientDir_->path(), saved));
  QCOMPARE(saved.user.userName, std::string("erin_001"));
}

bool ServiceTest::ReadyUser(const QString& name) {
  if (!Register(name, "secret#1")) return false;
  if (!LogIn(name, "secret#1", "登录成功")) return false;
  h_->Answer(true);
  return h_->window->TopScreen() == nullptr;
}

bool ServiceTest::PressAndWait(int command, const QString& told) {
  h_->Press(command);
  const bool seen = QTest::qWaitFor([&] { return h_->BoxCount() > 0; }, 20000);
  return h_->Told(told) && seen;
}

std::string ServiceTest::Listing(std::vector<std::string> args) {
  std::string output;
  if (service_->Command(std::move(args), "", output) != 0) return "failed";
  return output;
}

// A public and a custom mailbox added from the list, one changed, the
// other made the default and removed: each through the service, whose
// download brings the list its identities.
void ServiceTest::MailboxesAreAddedChangedAndRemovedThroughTheScreens() {
  QVERIFY(ReadyUser("frank_01"));
  h_->Command(kCmdMailboxes);
  auto* list = h_->Top<UIAccount>();
  QVERIFY(list != nullptr);

  h_->Press(kCmdNew);
  h_->Front<AccountKindStep>()->kinds()->setCurrentRow(AccountKindStep::kPublicRow);
  h_->Press(kCmdOk);
  QVERIFY(QTest::qWaitFor([&] { return h_->Front<PublicMailboxStep>() != nullptr; }, 20000));
  auto* box = h_->Front<PublicMailboxStep>();
  box->domains()->setCurrentIndex(box->domains()->findText("163.com"));
  h_->Type("login", "lilei");
  h_->Type("password", "mailbox-pw");
  QVERIFY(PressAndWait(kCmdFinish, "信息已提交"));
  // The service announces the account; its download refreshes the list.
  QVERIFY(QTest::qWaitFor(
      [&] {
        return list->list()->topLevelItemCount() == 1 && !h_->Lock()->accounts[0].identity.empty();
      },
      20000));
  QCOMPARE(list->list()->topLevelItem(0)->text(1), QString("lilei@163.com"));

  h_->Press(kCmdNew);
  h_->Front<AccountKindStep>()->kinds()->setCurrentRow(AccountKindStep::kCustomRow);
  h_->Press(kCmdOk);
  h_->Type("address", "li@work.example");
  h_->Type("login", "li");
  h_->Type("password", "work-pw");
  // The service knows no servers for this domain: the guesses stay.
  QVERIFY(PressAndWait(kCmdConfigure, "获取邮箱配置失败，请您检查并手动修改邮箱配置"));
  h_->Press(kCmdServerInfo);
  h_->Front<ServerSettingsStep>()->type()->setCurrentIndex(1);
  h_->Type("receivePort", "143");
  h_->Type("sendPort", "587");
  QVERIFY(PressAndWait(kCmdFinish, "信息已提交"));
  QVERIFY(QTest::qWaitFor(
      [&] {
        auto s = h_->Lock();
        // A mailbox being set up (status 1) may not be changed yet.
        return list->list()->topLevelItemCount() == 2 && !s->accounts[1].identity.empty() &&
               s->accounts[1].status != 1;
      },
      20000));
  std::string accounts = Listing({"account", "list", "frank_01"});
  QVERIFY2(accounts.find("li@work.example name \"li\" sender \"li\" login \"li\" IMAP "
                         "pop.work.example:143, SMTP smtp.work.example:587") != std::string::npos,
           accounts.c_str());

  list->list()->setCurrentItem(list->list()->topLevelItem(1));
  h_->Press(kCmdModify);
  h_->Type("name", "工作");
  QVERIFY(PressAndWait(kCmdOk, "修改成功"));
  list->list()->setCurrentItem(list->list()->topLevelItem(1));
  QVERIFY(PressAndWait(kCmdMakeDefault, "修改成功"));
  QVERIFY(h_->Lock()->accounts[1].isDefault);
  list->list()->setCurrentItem(list->list()->topLevelItem(0));
  h_->Press(kCmdRemove);
  h_->Answer(true);
  QVERIFY(QTest::qWaitFor([&] { return h_->BoxCount() > 0; }, 20000));
  QCOMPARE(h_->BoxText(), QString("删除成功"));
  h_->Answer(true);
  QCOMPARE(list->list()->topLevelItemCount(), 1);
  accounts = Listing({"account", "list", "frank_01"});
  QVERIFY2(accounts.find("163.com") == std::string::npos, accounts.c_str());
  QVERIFY2(accounts.find("name \"工作\"") != std::string::npos, accounts.c_str());
  QVERIFY2(accounts.find(", default, status") != std::string::npos, accounts.c_str());
}

// A white-list entry added (and refused the second time), changed, and
// white-list filtering switched on at the service.
void ServiceTest::FiltersAreAddedAndChangedThroughTheScreens() {
  QVERIFY(ReadyUser("gina_001"));
  h_->Command(kCmdFilterSettings);
  auto* filters = h_->Top<UIFilter>();
  QVERIFY(filters != nullptr);
  for (const QString& told : {QString("添加成功"), QString("数据已存在，请您确认")}) {
    h_->Press(kCmdNew);
    h_->Front<FilterEntryStep>()->white()->setChecked(true);
    h_->Type("address", "boss@work.example");
    QVERIFY(PressAndWait(kCmdOk, told));
  }
  h_->Press(kCmdCancel);
  QCOMPARE(filters->list()->topLevelItemCount(), 1);
  filters->list()->setCurrentItem(filters->list()->topLevelItem(0));
  h_->Press(kCmdModify);
  h_->Type("address", "chief@work.example");
  QVERIFY(PressAndWait(kCmdOk, "修改成功"));
  filters->mode()->setCurrentIndex(2);
  QVERIFY(PressAndWait(kCmdChangeMode, "修改成功"));
  const std::string listed = Listing({"filter", "list", "gina_001"});
  QVERIFY2(listed.find("white chief@work.example") != std::string::npos, listed.c_str());
  const std::string config = Listing({"config", "show", "gina_001"});
  QVERIFY2(config.find("filtertype=2") != std::string::npos, config.c_str());
}

ORV_UI_SUITE(ServiceTest);

}  // namespace orv::test

#include "ServiceTest.moc"
