// The settings, statistics, customer-service and password screens driven
// as a user would, over the application object against orvantide-service
// on 127.0.0.1: each screen's main path and each of its messages.
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <filesystem>
#include <fstream>

#include "app/OrvantideApp.h"
#include "config/SettingsFiles.h"
#include "device/StartupEntry.h"
#include "events/ServiceState.h"
#include "tests/integration/ServiceProcess.h"
#include "tests/support/LogScope.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/ui/ServiceClient.h"
#include "tests/ui/Suites.h"
#include "tests/ui/UiHarness.h"
#include "ui/Commands.h"
#include "ui/FormRows.h"
#include "ui/UIChangePWD.h"
#include "ui/UIClientService.h"
#include "ui/UIStatisitc.h"
#include "ui/UISyncConfig.h"
#include "ui/UISystemConfig.h"

namespace orv::test {

// Qt Test runs init before and cleanup after each test slot, so every test has its own service,
// user and program directory. That keeps a changed password or a reset client from reaching the
// next test. The helpers act on the screen in front, so the order of opening, pressing and
// answering boxes matters throughout.
class SettingsScreensTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void SyncSettingsGoThroughTheServiceOrAreSavedHere();
  void WorkingTimeRefusesEqualTimesAndReachesTheService();
  void PasswordChecksInTheirOrderThenTheServiceChangesIt();
  void StatisticsShowWholeKibAndClearAtOnce();
  void CustomerServiceRefusesBlanksAndSubmits();
  void SystemSettingsStoreSwitchToPollingAndWriteTheStartupEntry();
  void SystemSettingsMenuResetsTheClientAfterItsQuestion();

 private:
  template <class S>
  S* Open(int command) {
    c_->h->Command(command);
    return c_->h->Top<S>();
  }
  // Needs an open screen, since TopScreen() is dereferenced. A name or widget type that does not
  // match gives null, which the tests use unchecked.
  template <class W>
  W* Field(const char* name) {
    return c_->h->window->TopScreen()->findChild<W*>(name);
  }
  // The screen may close itself while handling the command, so pointers to it or its fields should
  // not be used afterwards unless the test knows that it stayed.
  void Press(int command) {
    c_->h->window->TopScreen()->PressCommand(command);
    c_->h->Settle();
  }
  // For messages that depend on the service's answer and so come later. The text must match
  // exactly, and the box stays open until the test calls Answer.
  bool AwaitBox(const QString& text) {
    return QTest::qWaitFor([&] { return c_->h->BoxText() == text; }, 20000);
  }
  // Asks the service for its own record of the user, so a test can tell a change that arrived
  // there from one made only in the client's settings.
  std::string ServiceConfig() {
    std::string output;
    static_cast<void>(c_->service->Command({"config", "show", kUser}, "", output));  // empty: fails
    return output;
  }

  static constexpr char kUser[] = "carla_ui1";
  std::unique_ptr<ServiceClient> c_;
};

// A failed QVERIFY here makes Qt Test skip the test function, so the tests can rely on a logged-in
// client.
void SettingsScreensTest::init() {
  c_ = std::make_unique<ServiceClient>();
  QVERIFY(c_->Start(kUser));
}

void SettingsScreensTest::cleanup() { c_.reset(); }

void SettingsScreensTest::SyncSettingsGoThroughTheServiceOrAreSavedHere() {
  QVERIFY(Open<UISyncConfig>(kCmdSyncSettings) != nullptr);
  QCOMPARE(form::ChosenValue(Field<QComboBox>("download")), 2);  // preset from the settings
  QVERIFY(form::Choose(Field<QComboBox>("download"), 3));
  Press(kCmdOk);
  QVERIFY(AwaitBox("修改成功"));
  QVERIFY(ServiceConfig().find("download=3") != std::string::npos);
  QCOMPARE(c_->h->Lock()->sync.download, 3);
  c_->h->Answer(true);
  QVERIFY(c_->h->window->TopScreen() == nullptr);

  // Only "保存已发送邮件": saved here, closed without a message.
  QVERIFY(Open<UISyncConfig>(kCmdSyncSettings) != nullptr);
  // Saving sent mail is the client's own setting: with nothing else changed no answer is awaited,
  // so the screen is expected to be gone as soon as Press returns.
  Field<QCheckBox>("saveSent")->setChecked(false);
  Press(kCmdOk);
  QVERIFY(c_->h->window->TopScreen() == nullptr);
  QCOMPARE(c_->h->BoxCount(), 0);
  SettingsData saved;
  QVERIFY(LoadConfig(c_->clientDir->path(), saved));
  QVERIFY(!saved.sync.saveSent);
}

void SettingsScreensTest::WorkingTimeRefusesEqualTimesAndReachesTheService() {
  QVERIFY(Open<UISyncConfig>(kCmdWorkingTime) != nullptr);
  QVERIFY(Field<QRadioButton>("allDay")->isChecked());
  QVERIFY(!Field<QTimeEdit>("start")->isEnabled());
  // setTime also works on disabled fields, so the equal times are refused here even though
  // "allDay" is still chosen.
  Field<QTimeEdit>("start")->setTime(QTime(9, 0));
  Field<QTimeEdit>("end")->setTime(QTime(9, 0));
  Press(kCmdOk);
  QCOMPARE(c_->h->BoxText(), QString("开始时间不能等于结束时间，请您确认!"));
  c_->h->Answer(true);
  Field<QRadioButton>("custom")->setChecked(true);
  QVERIFY(Field<QTimeEdit>("start")->isEnabled());
  // Leaves Monday and Tuesday checked; their two bits make the weekday=48 expected below, 32 + 16.
  for (const char* day : {"sunday", "wednesday", "thursday", "friday", "saturday"}) {
    Field<QCheckBox>(day)->setChecked(false);
  }
  // The service keeps times as minutes after midnight: 8:30 is 8 * 60 + 30 = 510 and 17:00 is 17 *
  // 60 = 1020.
  Field<QTimeEdit>("start")->setTime(QTime(8, 30));
  Field<QTimeEdit>("end")->setTime(QTime(17, 0));
  Press(kCmdOk);
  QVERIFY(AwaitBox("修改成功"));
  const std::string config = ServiceConfig();
  QVERIFY2(config.find("weekday=48") != std::string::npos, config.c_str());
  QVERIFY(config.find("allday=0") != std::string::npos);
  QVERIFY(config.find("starttime=510") != std::string::npos);
  QVERIFY(config.find("endtime=1020") != std::string::npos);
  c_->h->Answer(true);
  QVERIFY(c_->h->window->TopScreen() == nullptr);
}

// One screen takes every row in turn: each check stops the change with its
// message and the screen stays, until the last row is accepted.
void SettingsScreensTest::PasswordChecksInTheirOrderThenTheServiceChangesIt() {
  const QString format = "密码格式错误，可由6-16位不含空格的可打印字符组成，请您确认";
  // The rows prove the order of the checks. "wrong#pw" is well formed but not the user's password,
  // yet the rows using it with a bad new password or confirmation get those messages first; only
  // when all else is right is the old password called wrong. "new pass" has 8 characters, so its
  // length is fine and just the blank is refused. The accepted row has to stay last, because it
  // closes the screen and changes the password.
  const struct {
    const char* what;
    const char* oldPassword;
    const char* newPassword;
    const char* confirmation;
    QString message;
  } rows[] = {
      {"old empty", "", "newpass#2", "newpass#2", format},
      {"old too short", "abc", "newpass#2", "newpass#2", format},
      {"new empty", "wrong#pw", "", "", "请输入新密码"},
      {"new with a blank", "wrong#pw", "new pass", "new pass", format},
      {"confirmation empty", "wrong#pw", "newpass#2", "", "请输入确认密码"},
      {"confirmation different", "wrong#pw", "newpass#2", "newpass#3", "确认密码有误，请您确认"},
      {"old wrong, checked last", "wrong#pw", "newpass#2", "newpass#2", "输入的旧密码不正确"},
      {"accepted", "secret#1", "newpass#2", "newpass#2", "修改成功"},
  };
  QVERIFY(Open<UIChangePWD>(kCmdChangePassword) != nullptr);
  for (const auto& row : rows) {
    c_->h->Type("oldPassword", row.oldPassword);
    c_->h->Type("newPassword", row.newPassword);
    c_->h->Type("confirmation", row.confirmation);
    Press(kCmdOk);
    QVERIFY2(AwaitBox(row.message), row.what);
    const bool accepted = row.message == "修改成功";
    // The client's stored password may change only together with the success message; every
    // refused row must leave the old one in place.
    QCOMPARE(c_->h->Lock()->user.password, std::string(accepted ? "newpass#2" : "secret#1"));
    c_->h->Answer(true);
    QCOMPARE(c_->h->Top<UIChangePWD>() == nullptr, accepted);
  }
}

void SettingsScreensTest::StatisticsShowWholeKibAndClearAtOnce() {
  // The bytes are chosen to show where rounding happens: 1536 received is cut to 1 k and 512 sent
  // to 0 k, but the total is summed first, 2048 bytes, and shows 2 k rather than 1 k.
  c_->h->Lock()->statistics = {1536, 512, 4, 2};
  QVERIFY(Open<UIStatisitc>(kCmdStatistics) != nullptr);
  const auto shown = [&](const char* name) { return Field<QLabel>(name)->text(); };
  QCOMPARE(shown("received"), QString("1 k"));
  QCOMPARE(shown("sent"), QString("0 k"));
  QCOMPARE(shown("total"), QString("2 k"));
  QCOMPARE(shown("mailsIn"), QString("4"));
  QCOMPARE(shown("mailsOut"), QString("2"));
  // The two clear commands are independent: clearing the traffic leaves the mail count at 4 until
  // its own command is pressed.
  Press(kCmdClearTraffic);
  QCOMPARE(shown("total"), QString("0 k"));
  QCOMPARE(shown("mailsIn"), QString("4"));
  Press(kCmdClearMail);
  QCOMPARE(shown("mailsIn"), QString("0"));
  SettingsData saved;
  // Read back while the screen is still open, which shows that clearing writes the file itself and
  // does not wait for the screen to close.
  QVERIFY(LoadStatistic(c_->clientDir->path(), saved));
  QCOMPARE(saved.statistics.mailIn, 0u);
  Press(kCmdBack);
  QVERIFY(c_->h->window->TopScreen() == nullptr);
}

void SettingsScreensTest::CustomerServiceRefusesBlanksAndSubmits() {
  QVERIFY(Open<UIClientService>(kCmdCustomerService) != nullptr);
  auto* description = Field<QPlainTextEdit>("description");
  // Spaces and a line break alone count as empty.
  description->setPlainText("   \n  ");
  Press(kCmdOk);
  QCOMPARE(c_->h->BoxText(), QString("内容为空，请您确认．"));
  c_->h->Answer(true);
  // Text set from code is cut to the limit as well, not just typed text. The next call replaces
  // it, so the long text is never submitted.
  description->setPlainText(QString(300, QChar(0x4E2D)));  // more than the field takes
  QCOMPARE(description->toPlainText().size(), UIClientService::kCharacterLimit);
  description->setPlainText("新邮件收不到");
  Press(kCmdOk);
  QVERIFY(AwaitBox("提交成功"));
  c_->h->Answer(true);
  QVERIFY(c_->h->window->TopScreen() == nullptr);
  std::string reports;
  QCOMPARE(c_->service->Command({"reports", "list"}, "", reports), 0);
  QVERIFY2(reports.find(kUser) != std::string::npos, reports.c_str());
}

void SettingsScreensTest::SystemSettingsStoreSwitchToPollingAndWriteTheStartupEntry() {
  // An interval of 45 is shown as the two-hour entry, so the screen has to cope with a stored
  // value that it does not display as such.
  c_->h->Lock()->system.noopInterval = 45;
  QVERIFY(Open<UISystemConfig>(kCmdSystemSettings) != nullptr);
  QCOMPARE(Field<QComboBox>("frequency")->currentText(), QString("2小时"));
  QVERIFY(!Field<QComboBox>("powerPercent")->isEnabled());
  Field<QCheckBox>("powerLimit")->setChecked(true);
  QVERIFY(Field<QComboBox>("powerPercent")->isEnabled());
  Field<QCheckBox>("autostart")->setChecked(true);

  // The picker offers WAVE files only; the chosen one goes into the field.
  const std::string tone = c_->clientDir->File("tone.wav");
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // picked. Its content is not a whole WAVE file; the test compares only the path.
  std::ofstream(tone) << "RIFF";
  Field<QPushButton>("browse")->click();
  QFileDialog* picker = c_->h->Top<UISystemConfig>()->filePicker();
  QVERIFY(picker != nullptr);
  QCOMPARE(picker->nameFilters(), QStringList{"WAVE Files (*.wav)"});
  // Emitting the signal by hand stands for the user's choice, without working through the dialog's
  // own widgets.
  picker->fileSelected(QString::fromStdString(tone));
  picker->close();
  QCOMPARE(Field<QLineEdit>("ringFile")->text(), QString::fromStdString(tone));

  // Choosing 30 does two things checked below: it is saved as the new interval, and it moves the
  // running service to polling.
  QVERIFY(form::Choose(Field<QComboBox>("frequency"), 30));
  Press(kCmdOk);
  QVERIFY(c_->h->window->TopScreen() == nullptr);
  QCOMPARE(c_->h->BoxCount(), 0);
  SettingsData saved;
  QVERIFY(LoadConfig(c_->clientDir->path(), saved));
  QCOMPARE(saved.system.noopInterval, 30);
  QVERIFY(saved.system.powerLimit);
  QCOMPARE(saved.system.ringFile, tone);
  // ServiceClient points XDG_CONFIG_HOME at "xdg" in the client's directory, so the startup entry
  // lands there and not in the configuration of whoever runs the tests.
  QVERIFY(std::filesystem::exists(
      c_->clientDir->File(std::string("xdg/autostart/") + kStartupEntryName)));
  // Polling now: the service stopped until the next poll is due.
  QVERIFY(QTest::qWaitFor(
      [&] {
        c_->h->Settle();
        return (c_->app->GetServiceState() & ServiceState::kStoppedBySchedule) != 0;
      },
      20000));
}

// Two boxes follow one another: the question, asked once the settings screen has closed, and then
// the notice that the data is gone. The registration is already cleared while the notice is up,
// and the test answers it before waiting for the exit.
void SettingsScreensTest::SystemSettingsMenuResetsTheClientAfterItsQuestion() {
  QVERIFY(Open<UISystemConfig>(kCmdSystemSettings) != nullptr);
  Press(kCmdReset);
  QVERIFY(c_->h->window->TopScreen() == nullptr);
  QCOMPARE(c_->h->BoxText(), QString("墨隼被重置将自动退出并删除您的邮件和配置信息."));
  c_->h->Answer(true);
  QVERIFY(AwaitBox("系统数据删除成功,开始退出"));
  QVERIFY(!c_->h->Lock()->registrationStatus);
  c_->h->Answer(true);
  QVERIFY(QTest::qWaitFor([&] { return c_->h->exited; }, 20000));
}

ORV_UI_SUITE(SettingsScreensTest);

}  // namespace orv::test

#include "SettingsScreensTest.moc"
