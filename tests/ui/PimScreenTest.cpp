// The personal-information screen driven as a user would, over the
// application object against orvantide-service on 127.0.0.1: the choices
// saved by every command, a download of the service's contacts told in one
// line, and a run of all three kinds told once with every count.
#include <QComboBox>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "config/SettingsFiles.h"
#include "tests/ui/ServiceClient.h"
#include "tests/ui/Suites.h"
#include "ui/Commands.h"
#include "ui/FormRows.h"
#include "ui/UIPIM.h"

namespace orv::test {

class PimScreenTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each test function and cleanup() after it, so each one gets its own
  // service and client directory and no files carry over.
  void init();
  void cleanup();
  void ChoicesArePresetAndSavedEvenByBack();
  void ChangeSettingsSavesAndSaysSo();
  void ADownloadOfThreeContactsIsToldInOneLine();
  void AllThreeKindsAreToldOnceWithEveryCount();

 private:
  // Goes through the main window's command as a user would, and gives null when the screen on top
  // is not this one.
  UIPIM* Open() {
    c_->h->Command(kCmdPersonalInfo);
    return c_->h->Top<UIPIM>();
  }
  // Looks the combo box up by object name on whatever screen is on top, so the
  // personal-information screen must be open.
  QComboBox* Field(const char* name) {
    return c_->h->window->TopScreen()->findChild<QComboBox*>(name);
  }
  void Press(int command) {
    c_->h->window->TopScreen()->PressCommand(command);
    c_->h->Settle();
  }
  // The answer comes from a real service and takes real time. Waiting keeps the event loop
  // running, up to 20 seconds, and returns as soon as the box shows exactly `text`.
  bool AwaitBox(const QString& text) {
    return QTest::qWaitFor([&] { return c_->h->BoxText() == text; }, 20000);
  }
  // Counts the files directly in the folder, not in subfolders. A folder that does not exist makes
  // the iterator throw, so it must have been created first.
  int CountFiles(const std::string& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(c_->clientDir->File(folder))) {
      count += entry.is_regular_file() ? 1 : 0;
    }
    return count;
  }

  static constexpr char kUser[] = "pimui_01";
  std::unique_ptr<ServiceClient> c_;
};

void PimScreenTest::init() {
  c_ = std::make_unique<ServiceClient>();
  // A failed check in init() makes Qt Test skip the test function, which would otherwise use a
  // client that never started.
  QVERIFY(c_->Start(kUser));
}

void PimScreenTest::cleanup() { c_.reset(); }

void PimScreenTest::ChoicesArePresetAndSavedEvenByBack() {
  {
    // The values are set before the screen opens because it takes its presets at that moment. The
    // block gives the settings back before Open() needs them.
    auto s = c_->h->Lock();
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
  QVERIFY(c_->h->window->TopScreen() == nullptr);
  QCOMPARE(c_->h->BoxCount(), 0);
  // The choices are read back from the directory into a fresh object, which proves that they
  // reached the disk and not just memory. The two changed fields and the two preset ones must all
  // be there.
  SettingsData saved;
  QVERIFY(LoadConfig(c_->clientDir->path(), saved));
  QCOMPARE(saved.system.contactsSync, 0);
  QCOMPARE(saved.system.calendarSync, 1);
  QCOMPARE(saved.system.calendarClash, 1);
  QCOMPARE(saved.system.taskClash, 2);
}

// Unlike Back, this command confirms the saving in a box and leaves the screen open.
void PimScreenTest::ChangeSettingsSavesAndSaysSo() {
  QVERIFY(Open() != nullptr);
  QVERIFY(form::Choose(Field("tasksDirection"), 1));
  Press(kCmdModify);
  QCOMPARE(c_->h->BoxText(), QString("修改成功"));
  QCOMPARE(c_->h->Box()->windowTitle(), QString("修改成功"));
  c_->h->Answer(true);
  QVERIFY(c_->h->Top<UIPIM>() != nullptr);  // the screen stays
  SettingsData saved;
  QVERIFY(LoadConfig(c_->clientDir->path(), saved));
  QCOMPARE(saved.system.taskSync, 1);
}

void PimScreenTest::ADownloadOfThreeContactsIsToldInOneLine() {
  std::string output;
  for (const char* name : {"Ada", "Bo", "Cy"}) {
    const std::string file = c_->clientDir->File(std::string(name) + ".vcf");
    // The stream is a temporary, so the card is complete and closed before the import command on
    // the next line reads it.
    std::ofstream(file) << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" << name << "\r\nN:;" << name
                        << ";;;\r\nTEL;TYPE=CELL:555\r\nEND:VCARD\r\n";
    QCOMPARE(c_->service->Command({"pim", "import", kUser, "contacts", file}, "", output), 0);
  }
  QVERIFY(Open() != nullptr);
  // Direction 0 downloads only, which is why the message has a single line and no count of
  // uploaded contacts.
  QVERIFY(form::Choose(Field("contactsDirection"), 0));
  Press(kCmdSyncContacts);
  QVERIFY(c_->h->Top<UIPIM>()->waitDialog().isVisible());
  QCOMPARE(c_->h->Top<UIPIM>()->waitDialog().WaitingText(), QString("正在同步联系人,请稍候!"));
  QVERIFY(AwaitBox("下载 3 个联系人\r\n"));
  QVERIFY(!c_->h->Top<UIPIM>()->waitDialog().isVisible());
  // The three imported cards must have become three files, so the told number is checked against
  // the disk.
  QCOMPARE(CountFiles("pim/contacts"), 3);
  QCOMPARE(c_->h->Lock()->system.contactsSync, 0);
}

void PimScreenTest::AllThreeKindsAreToldOnceWithEveryCount() {
  // A card another program wrote into the tree goes up; the rest is empty.
  std::ofstream(c_->clientDir->File("pim/contacts/mia.vcf"))
      << "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:mia\r\nFN:Mia\r\nN:;Mia;;;\r\nEND:VCARD\r\n";
  QVERIFY(Open() != nullptr);
  // The command that opens the screen from the main window has a second meaning on the screen
  // itself: it synchronises all three kinds in one run.
  Press(kCmdPersonalInfo);
  QCOMPARE(c_->h->Top<UIPIM>()->waitDialog().WaitingText(), QString("正在同步个人信息，请稍候!"));
  QVERIFY(
      AwaitBox("提交 1 个联系人\r\n下载 0 个联系人\r\n提交 0 个日历\r\n下载 0 个日历\r\n"
               "提交 0 个任务\r\n下载 0 个任务\r\n"));
  // The six lines, an upload and a download count for each of three kinds, come in one box and not
  // in one box per kind.
  QCOMPARE(c_->h->BoxCount(), 1);
  std::string listed;
  QCOMPARE(c_->service->Command({"pim", "list", kUser, "contacts"}, "", listed), 0);
  // The service's own list confirms the upload at version 1. On failure the whole list is printed.
  QVERIFY2(listed.find(" version 1 ") != std::string::npos, listed.c_str());
}

ORV_UI_SUITE(PimScreenTest);

}  // namespace orv::test

#include "PimScreenTest.moc"
