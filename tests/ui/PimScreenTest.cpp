// The personal-information screen driven as a user would, over the
// application object against orvantide-service on 127.0.0.1: the choices
// saved by every command, a download of the service's contacts told in one
// line, and a run of all three kinds told once with every count.
#include <QComboBox>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/OrvantideApp.h"
#include "config/SettingsFiles.h"
#include "tests/integration/ClientHarness.h"
#include "tests/integration/ServiceProcess.h"
#include "tests/support/LogScope.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/ui/Suites.h"
#include "tests/ui/UiHarness.h"
#include "ui/Commands.h"
#include "ui/FormRows.h"
#include "ui/UIPIM.h"

namespace orv::test {

class PimScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void ChoicesArePresetAndSavedEvenByBack();
  void ChangeSettingsSavesAndSaysSo();
  void ADownloadOfThreeContactsIsToldInOneLine();
  void AllThreeKindsAreToldOnceWithEveryCount();

 private:
  UIPIM* Open() {
    h_->Command(kCmdPersonalInfo);
    return h_->Top<UIPIM>();
  }
  QComboBox* Field(const char* name) {
    return h_->window->TopScreen()->findChild<QComboBox*>(name);
  }
  void Press(int command) {
    h_->window->TopScreen()->PressCommand(command);
    h_->Settle();
  }
  bool AwaitBox(const QString& text) {
    return QTest::qWaitFor([&] { return h_->BoxText() == text; }, 20000);
  }
  int CountFiles(const std::string& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(clientDir_->File(folder))) {
      count += entry.is_regular_file() ? 1 : 0;
    }
    return count;
  }

  static constexpr char kUser[] = "pimui_01";
  std::unique_ptr<TempDir> serviceDir_;
  std::unique_ptr<TempDir> clientDir_;
  std::unique_ptr<ScopedEnv> configHome_;
  std::unique_ptr<LogScope> log_;
  std::unique_ptr<ServiceProcess> service_;
  std::unique_ptr<OrvantideApp> app_;
  std::unique_ptr<UiHarness> h_;
};

void PimScreenTest::init() {
  serviceDir_ = std::make_unique<TempDir>();
  clientDir_ = std::make_unique<TempDir>();
  configHome_ = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", clientDir_->File("xdg").c_str());
  log_ = std::make_unique<LogScope>(clientDir_->path());
  service_ = std::make_unique<ServiceProcess>(serviceDir_->path());
  QVERIFY(service_->Start());
  QVERIFY(WriteSiteFile(clientDir_->path(), service_->ports()));
  std::string output;
  QCOMPARE(service_->Command({"user", "add", kUser}, "secret#1\n", output), 0);
  AppOptions options;
  options.programDirectory = clientDir_->path();
  app_ = std::make_unique<OrvantideApp>(std::move(options));
  QCOMPARE(app_->Initialize(), S_OK);
  {
    auto s = app_->GetSettings().Lock();
    MakeRegistered(*s, true);
    s->user.userName = kUser;
    s->system.firstLogin = false;
  }
  h_ = std::make_unique<UiHarness>(*app_);
  h_->Start();
  QVERIFY(QTest::qWaitFor(
      [&] {
        h_->Settle();
        return h_->Lock()->loggedIn;
      },
      20000));
}

void PimScreenTest::cleanup() {
  h_.reset();
  app_.reset();
  service_.reset();
  log_.reset();
  configHome_.reset();
}

void PimScreenTest::ChoicesArePresetAndSavedEvenByBack() {
  {
    auto s = h_->Lock();
    s->system.calendarSync = 1;
    s->system.taskClash = 2;
  }
  QVERIFY(Open() != nullptr);
  QCOMPARE(form::ChosenValue(Field("calendarDirection")), 1);
  QCOMPARE(form::ChosenValue(Field("tasksRule")), 2);
  QCOMPARE(form::ChosenValue(Field("contactsDirection")), 2);  // both ways by default
  QVERIFY(form::Choose(Field("contactsDirection"), 0));
  QVERIFY(form::Choose(Field("calendarRule"), 1));
  Press(kCmdBack);
  QVERIFY(h_->window->TopScreen() == nullptr);
  QCOMPARE(h_->BoxCount(), 0);
  SettingsData saved;
  QVERIFY(LoadConfig(clientDir_->path(), saved));
  QCOMPARE(saved.system.contactsSync, 0);
  QCOMPARE(saved.system.calendarSync, 1);
  QCOMPARE(saved.system.calendarClash, 1);
  QCOMPARE(saved.system.taskClash, 2);
}

void PimScreenTest::ChangeSettingsSavesAndSaysSo() {
  QVERIFY(Open() != nullptr);
  QVERIFY(form::Choose(Field("tasksDirection"), 1));
  Press(kCmdModify);
  QCOMPARE(h_->BoxText(), QString("修改成功"));
  h_->Answer(true);
  QVERIFY(h_->Top<UIPIM>() != nullptr);  // the screen stays
  SettingsData saved;
  QVERIFY(LoadConfig(clientDir_->path(), saved));
  QCOMPARE(saved.system.taskSync, 1);
}

void PimScreenTest::ADownloadOfThreeContactsIsToldInOneLine() {
  std::string output;
  for (const char* name : {"Ada", "Bo", "Cy"}) {
    const std::string file = clientDir_->File(std::string(name) + ".vcf");
    std::ofstream(file) << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" << name << "\r\nN:;" << name
                        << ";;;\r\nTEL;TYPE=CELL:555\r\nEND:VCARD\r\n";
    QCOMPARE(service_->Command({"pim", "import", kUser, "contacts", file}, "", output), 0);
  }
  QVERIFY(Open() != nullptr);
  QVERIFY(form::Choose(Field("contactsDirection"), 0));
  Press(kCmdSyncContacts);
  QVERIFY(h_->Top<UIPIM>()->waitDialog().isVisible());
  QCOMPARE(h_->Top<UIPIM>()->waitDialog().WaitingText(), QString("正在同步联系人,请稍候!"));
  QVERIFY(AwaitBox("下载 3 个联系人\r\n"));
  QVERIFY(!h_->Top<UIPIM>()->waitDialog().isVisible());
  QCOMPARE(CountFiles("pim/contacts"), 3);
  QCOMPARE(h_->Lock()->system.contactsSync, 0);
}

void PimScreenTest::AllThreeKindsAreToldOnceWithEveryCount() {
  // A card another program wrote into the tree goes up; the rest is empty.
  std::ofstream(clientDir_->File("pim/contacts/mia.vcf"))
      << "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:mia\r\nFN:Mia\r\nN:;Mia;;;\r\nEND:VCARD\r\n";
  QVERIFY(Open() != nullptr);
  Press(kCmdPersonalInfo);
  QCOMPARE(h_->Top<UIPIM>()->waitDialog().WaitingText(), QString("正在同步个人信息，请稍候!"));
  QVERIFY(
      AwaitBox("提交 1 个联系人\r\n下载 0 个联系人\r\n提交 0 个日历\r\n下载 0 个日历\r\n"
               "提交 0 个任务\r\n下载 0 个任务\r\n"));
  QCOMPARE(h_->BoxCount(), 1);
  std::string listed;
  QCOMPARE(service_->Command({"pim", "list", kUser, "contacts"}, "", listed), 0);
  QVERIFY2(listed.find(" version 1 ") != std::string::npos, listed.c_str());
}

ORV_UI_SUITE(PimScreenTest);

}  // namespace orv::test

#include "PimScreenTest.moc"
