// The main window's menu, status line and tray icon, and its own commands.
#include <QDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "config/SettingsFiles.h"
#include "events/Events.h"
#include "events/Messages.h"
#include "events/ServiceState.h"
#include "tests/support/ClockScope.h"
#include "tests/ui/Suites.h"
#include "tests/ui/UiHarness.h"
#include "ui/AboutScreen.h"
#include "ui/Commands.h"
#include "ui/UILogin.h"

namespace orv::test {

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void MenuHoldsEveryEntryWithItsCommand();
  void SoftKeysHideAndOpenTheMenu();
  void StatusLineTable_data();
  void StatusLineTable();
  void StatusIsReadEvery3Seconds();
  void CheckMailTellsTheCount_data();
  void CheckMailTellsTheCount();
  void StartAndPauseTheService();
  void PauseRefusedWhileAnEventRuns();
  void VerificationSendsTheTicketAndPostsItTwoSecondsLater();
  void VerificationStopsWhenNoSmsCanBeSent();
  void VersionCheckFromTheMenu();
  void HelpOpensIndexHtmlOfTheProgramDirectory();
  void AboutShowsVersionAndPlatform();
};

namespace {

// Every entry of a menu and its submenus, as "text=command" (submenus as
// "text>"), in order.
void ListEntries(QMenu* menu, QStringList& entries) {
  for (QAction* action : menu->actions()) {
    // Separators are tested first, since they have neither a submenu nor a command and would
    // otherwise be listed as an empty entry.
    if (action->isSeparator()) {
      entries << "-";
    } else if (action->menu() != nullptr) {
      // The matching "<" is added after the recursive call, so the flat list still shows where a
      // submenu ends and which entries lie inside it.
      entries << action->text() + ">";
      ListEntries(action->menu(), entries);
      entries << "<";
    } else {
      entries << action->text() + "=" + action->data().toString();
    }
  }
}

// A registered, activated client with auto login on, started and then told that its login
// succeeded (result 0). The tests below take it as their starting point.
std::unique_ptr<UiHarness> LoggedIn() {
  auto h = std::make_unique<UiHarness>([](SettingsData& s) {
    s.registrationStatus = true;
    s.activeStatus = 1;
    s.system.autoLogin = true;
  });
  h->Start();
  h->Post(UM_LOGIN_RESULT, 0);
  return h;
}

// Finds the one entry that switches between starting and pausing the service, as "text=command".
// It is recognised by either command number, so the caller sees which of the two it holds now.
// Submenus are not searched, and the result is empty when neither command is there.
QString ServiceEntry(UiHarness& h) {
  for (QAction* action : h.window->menu()->actions()) {
    const int command = action->data().toInt();
    if (command == kCmdStartService || command == kCmdPauseService) {
      return action->text() + "=" + QString::number(command);
    }
  }
  return {};
}

// Plays the answer to a request the window is waiting for: `code` is the result, with 0 for
// success, and `count` is the number that goes with it.
void Done(UiHarness& h, Result code, MessageParam count = 0) {
  h.Post(UM_REQUEST_DONE, code, count);
}

}  // namespace

// The whole flattened menu is compared at once, so a renamed, moved or renumbered entry fails
// here. The client is not started, which is why the service entry reads "start".
void MainWindowTest::MenuHoldsEveryEntryWithItsCommand() {
  UiHarness h;
  QStringList entries;
  ListEntries(h.window->menu(), entries);
  const QStringList expected = {"邮箱管理=40125",
                                "-",
                                "高级设置>",
                                "时间设置=40179",
                                "系统设置=40183",
                                "过滤设置=40184",
                                "收发设置=40185",
                                "修改密码=40130",
                                "<",
                                "-",
                                "墨隼快报=40194",
                                "收取邮件=40192",
                                "个人信息=40057",
                                "RSS订阅=40188",
                                "启动服务=40189",
                                "统计信息=40096",
                                "帮    助>",
                                "用户验证=40186",
                                "客服支持=40187",
                                "检测升级=40175",
                                "帮助信息=40142",
                                "关    于    =40167",
                                "<",
                                "-",
                                "退出系统=40055"};
  QCOMPARE(entries, expected);
}

void MainWindowTest::SoftKeysHideAndOpenTheMenu() {
  auto h = LoggedIn();
  QCOMPARE(h->window->softKeys().left()->text(), QString("隐藏窗口"));
  QCOMPARE(h->window->softKeys().right()->text(), QString("菜单"));
  h->window->softKeys().right()->click();
  QVERIFY(h->window->menu()->isVisible());
  h->window->menu()->hide();
  h->window->softKeys().left()->click();
  // Hiding by the soft key is recorded as the user's own wish, and the tray icon stays in place,
  // as it is the way back to the window.
  h->Settle();
  QVERIFY(h->window->IsWindowHidden());
  QVERIFY(h->window->hiddenByUser());
  QVERIFY(h->window->tray().added());
}

// Each row starts from a working service (normal icon, "系统工作正常", last
// state 0x20, entry "暂停服务") and then reads `state`.
void MainWindowTest::StatusLineTable_data() {
  QTest::addColumn<uint>("state");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("look");
  QTest::addColumn<uint>("lastState");
  QTest::addColumn<QString>("entry");
  // The looks are stored as int, a type Qt's test data already knows; the enum itself would first
  // have to be made known to the metatype system.
  const int normal = int(TrayLook::kNormal), dimmed = int(TrayLook::kDimmed),
            error = int(TrayLook::kError);
  const QString pause = "暂停服务=40190", start = "启动服务=40189";
  QTest::newRow("0x20 working") << 0x20u << "系统工作正常" << normal << 0x20u << pause;
  QTest::newRow("0x800 outside working time")
      << 0x800u << "系统不在工作时间" << dimmed << 0x800u << start;
  QTest::newRow("0x1000 paused") << 0x1000u << "系统被暂停" << dimmed << 0x1000u << start;
  QTest::newRow("0x1 not activated") << 0x1u << "未登录" << error << 0x1u << start;
  // Text and icon change, but the last state stays 0x20 from the first read, and the menu entry
  // stays on "pause" with it.
  QTest::newRow("0x200 network failure: not recorded")
      << 0x200u << "网络异常，系统停止工作" << error << 0x20u << pause;
  // The opposite case: the state is recorded as 0x8, while icon and menu entry keep what the
  // working state gave them.
  QTest::newRow("0x8 status 2: icon kept, no menu refresh")
      << 0x8u << "未登录" << normal << 0x8u << pause;
  // Three bits are set, 0x1021 in all. The working bit decides alone, so neither the paused text
  // nor the error icon appears.
  QTest::newRow("first row wins") << (0x1000u | 0x20u | 0x1u) << "系统工作正常" << normal << 0x20u
                                  << pause;
  // With 0x1800 both bits would fit; the time rule comes before the pause, and 0x800 alone is
  // recorded, not the whole value.
  QTest::newRow("outside working time before paused")
      << (0x1000u | 0x800u) << "系统不在工作时间" << dimmed << 0x800u << start;
  // A value that matches no rule leaves text, icon, last state and entry as they were.
  QTest::newRow("no row: unchanged") << 0x8000u << "系统工作正常" << normal << 0x20u << pause;
}

// Each row makes two reads. The first puts the window into the working state, because rows that
// leave the icon or the entry alone need a known value to keep. The second reads the state under
// test.
void MainWindowTest::StatusLineTable() {
  QFETCH(uint, state);
  QFETCH(QString, text);
  QFETCH(int, look);
  QFETCH(uint, lastState);
  QFETCH(QString, entry);
  auto h = LoggedIn();
  h->app.state = ServiceState::kWorking | ServiceState::kLoggedInOnce;
  // The state is polled, so setting it does nothing until one full interval has passed on the
  // manual timers.
  h->Advance(OrvantideUI::kStatusIntervalMs);
  QCOMPARE(h->window->statusLine()->text(), QString("系统工作正常"));
  QCOMPARE(ServiceEntry(*h), QString("暂停服务=40190"));

  h->app.state = state;
  h->Advance(OrvantideUI::kStatusIntervalMs);
  QCOMPARE(h->window->statusLine()->text(), text);
  QCOMPARE(int(h->window->tray().look()), look);
  QCOMPARE(uint(h->window->lastState()), lastState);
  QCOMPARE(ServiceEntry(*h), entry);
  QCOMPARE(h->window->statusLine()->geometry(), QRect(100, 235, 200, 20));
}

// Changes the state right after a read, then stops 1 ms short of the next one: the old text must
// still be there. The last millisecond brings the new text and takes the icon from error back to
// normal.
void MainWindowTest::StatusIsReadEvery3Seconds() {
  auto h = LoggedIn();
  h->app.state = ServiceState::kNoActiveAccount;
  h->Advance(OrvantideUI::kStatusIntervalMs);
  QCOMPARE(h->window->statusLine()->text(), QString("未登录"));
  h->app.state = ServiceState::kWorking;
  h->Advance(OrvantideUI::kStatusIntervalMs - 1);
  QCOMPARE(h->window->statusLine()->text(), QString("未登录"));
  h->Advance(1);
  QCOMPARE(h->window->statusLine()->text(), QString("系统工作正常"));
  QCOMPARE(int(h->window->tray().look()), int(TrayLook::kNormal));
}

void MainWindowTest::CheckMailTellsTheCount_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<int>("count");
  QTest::addColumn<QString>("message");
  // The sentence about mail being received is added for a count above 0; with 0 the message ends
  // after the number.
  QTest::newRow("three new") << 0 << 3
                             << "检测到新邮件数量为 3 封。系统正在收取邮件，请稍候查看收件箱。";
  QTest::newRow("one new") << 0 << 1
                           << "检测到新邮件数量为 1 封。系统正在收取邮件，请稍候查看收件箱。";
  QTest::newRow("none") << 0 << 0 << "检测到新邮件数量为 0 封。";
  // An error code decides before the count is looked at, so its 0 is not told as "no new mail".
  QTest::newRow("failed") << int(E_SOCKET_CONN) << 0 << "检测邮件操作失败，请稍候重试。";
}

// Runs one mail check from the command to its answer. The posted event carries the window's
// handle, which is where the answer is to come back.
void MainWindowTest::CheckMailTellsTheCount() {
  QFETCH(int, code);
  QFETCH(int, count);
  QFETCH(QString, message);
  auto h = LoggedIn();
  h->Command(kCmdCheckMail);
  const auto lists = h->app.reporter.Posted<EventListEmail>();
  QCOMPARE(lists.size(), 1u);
  QCOMPARE(lists[0]->priority, kPriorityNormal);
  QCOMPARE(lists[0]->window, h->window->window());
  // The window remembers which operation it waits for. It must return to kNone once answered, or
  // the next answer could be taken for this one.
  QCOMPARE(h->window->operation(), OrvantideUI::Operation::kNewMailCheck);
  Done(*h, code, count);
  QCOMPARE(h->BoxText(), message);
  QVERIFY(!h->window->waitDialog().IsOpen());
  QCOMPARE(h->window->operation(), OrvantideUI::Operation::kNone);
}

// Starting runs at once, while pausing asks first: refusing leaves the stop count at 0, agreeing
// raises it to 1. A pause that works shows no further box.
void MainWindowTest::StartAndPauseTheService() {
  auto h = LoggedIn();
  h->Command(kCmdStartService);
  QCOMPARE(h->app.starts.load(), 1);

  h->Command(kCmdPauseService);
  QCOMPARE(h->BoxText(), QString("暂停服务将导致系统无法获取服务信息,请您确认"));
  h->Answer(false);
  QCOMPARE(h->app.stops.load(), 0);
  h->Command(kCmdPauseService);
  h->Answer(true);
  QCOMPARE(h->app.stops.load(), 1);
  QCOMPARE(h->BoxCount(), 0);
}

void MainWindowTest::PauseRefusedWhileAnEventRuns() {
  auto h = LoggedIn();
  // The result is set before the command, since the stop is carried out as soon as the question is
  // answered. The refusal is told to the user and not dropped.
  h->app.stopResult.store(E_FAIL);
  h->Command(kCmdPauseService);
  h->Answer(true);
  QCOMPARE(h->BoxText(), QString("正在处理事件，请稍候暂停"));
}

// Covers the order of a verification: the ticket goes out by SMS, the window waits, and the event
// with that ticket follows only after the delay.
void MainWindowTest::VerificationSendsTheTicketAndPostsItTwoSecondsLater() {
  // The clock is fixed before the command so that the time at the head of the ticket can be
  // foreseen.
  ClockScope clock;
  clock->SetUtc(FileTimeFromUnixMs(1'767'323'045'000));  // 2026-01-02 03:04:05 UTC
  auto h = LoggedIn();
  h->Command(kCmdVerifyUser);
  const auto sent = h->sms.Sent();
  QCOMPARE(sent.size(), 1u);
  QCOMPARE(sent[0].number, std::string("10658000"));
  // Only the first 14 characters, the time down to the second, are compared; what follows them is
  // left open.
  QCOMPARE(QString::fromStdString(sent[0].text).left(14), QString("20260102030405"));
  QCOMPARE(h->window->waitDialog().WaitingText(), QString("正在验证，请稍候!"));
  QVERIFY(h->app.reporter.Posted<EventVerifyUser>().empty());
  // One millisecond short of the delay nothing is posted; the next one posts the event. This pins
  // the delay exactly and shows that it is counted from the command.
  h->Advance(OrvantideUI::kVerificationDelayMs - 1);
  QVERIFY(h->app.reporter.Posted<EventVerifyUser>().empty());
  h->Advance(1);
  const auto verify = h->app.reporter.Posted<EventVerifyUser>();
  QCOMPARE(verify.size(), 1u);
  // The event must repeat the complete SMS text and not just its time part, or the two could not
  // be matched.
  QCOMPARE(verify[0]->ticket, sent[0].text);
  QCOMPARE(verify[0]->window, h->window->window());
  Done(*h, 0);
  QCOMPARE(h->BoxText(), QString("用户验证成功。"));
  h->Answer(true);
  h->Command(kCmdVerifyUser);
  h->Advance(OrvantideUI::kVerificationDelayMs);
  // A second round with a non-zero code ends in the failure message, which also shows that a
  // finished verification can be started again.
  Done(*h, 406);
  QCOMPARE(h->BoxText(), QString("用户验证失败。"));
}

// A failed SMS ends the verification on the spot: the wait dialog is closed, no box appears, and
// no event follows.
void MainWindowTest::VerificationStopsWhenNoSmsCanBeSent() {
  auto h = LoggedIn();
  h->sms.result.store(E_FAIL);
  h->Command(kCmdVerifyUser);
  QVERIFY(!h->window->waitDialog().IsOpen());
  // Twice the delay is let pass, so a timer that had been started in spite of the failure would
  // show up as a posted event.
  h->Advance(OrvantideUI::kVerificationDelayMs * 2);
  QVERIFY(h->app.reporter.Posted<EventVerifyUser>().empty());
  QCOMPARE(h->BoxCount(), 0);
}

void MainWindowTest::VersionCheckFromTheMenu() {
  ClockScope clock;
  auto h = LoggedIn();
  h->Command(kCmdCheckUpgrade);
  QCOMPARE(h->window->waitDialog().WaitingText(), QString("正在升级，请稍候!"));
  const auto profiles = h->app.reporter.Posted<EventProfile>();
  QCOMPARE(profiles.size(), 1u);
  // The event names no window to answer to. The news comes instead as UM_NEW_VERSION to the main
  // window, which is sent by hand below.
  QCOMPARE(profiles[0]->window, WindowHandle{0});
  QCOMPARE(profiles[0]->profile.client, std::string("4.1.2"));
  // The time of the check is noted when the request is posted; no answer has arrived yet at this
  // point.
  QCOMPARE(h->Lock()->lastProfileTime, clock->UtcNow());
  // No new version: told, because the user asked.
  MessageRegistry::Instance().SendMessage(h->window->window(), UM_NEW_VERSION, 0, 0);
  h->Settle();
  QVERIFY(!h->window->waitDialog().IsOpen());
  QCOMPARE(h->BoxText(), QString("没有检测到新的版本."));
  // Closing the box here lets the count of 0 at the end speak for the second message alone. The
  // first answer has used up the user's request.
  h->Answer(true);
  // The same answer to the background check says nothing.
  MessageRegistry::Instance().SendMessage(h->window->window(), UM_NEW_VERSION, 0, 0);
  h->Settle();
  QCOMPARE(h->BoxCount(), 0);
}

// The file is looked for when the command runs, so the same window first reports it missing and
// then, once it exists, opens it.
void MainWindowTest::HelpOpensIndexHtmlOfTheProgramDirectory() {
  auto h = LoggedIn();
  h->Command(kCmdHelpInfo);
  QCOMPARE(h->BoxText(), QString("找不到帮助文件，请您确认"));
  QVERIFY(h->opened.empty());
  h->Answer(true);
  // The unnamed stream is destroyed at the end of the statement, which writes and closes the file
  // before the command looks for it.
  std::ofstream(h->File("index.html")) << "<html></html>";
  h->Command(kCmdHelpInfo);
  QCOMPARE(h->opened, std::vector<std::string>{h->File("index.html")});
  QCOMPARE(h->BoxCount(), 0);
}

void MainWindowTest::AboutShowsVersionAndPlatform() {
  auto h = LoggedIn();
  h->Command(kCmdAbout);
  auto* about = h->Top<AboutScreen>();
  QVERIFY(about != nullptr);
  // Only the beginning is compared, as more text may follow the platform line.
  QVERIFY(about->AboutText().startsWith("墨隼4.1 V4.1.2\nfor Linux\n"));
  QCOMPARE(about->softKeys().left()->text(), QString("返回"));
  about->softKeys().left()->click();
  h->Settle();
  QVERIFY(h->window->TopScreen() == nullptr);
  QCOMPARE(AboutLines("4.2").section('\n', 0, 1), QString("墨隼4.1 V4.2\nfor Linux"));
}

ORV_UI_SUITE(MainWindowTest);

}  // namespace orv::test

#include "MainWindowTest.moc"
