// The mailbox account screens over the scripted application: the list's
// checks, the public and custom paths with every message of their checks,
// the server settings, the modification, removal and default change, the
// refresh request and the status download.
#include <QTest>

#include "events/Events.h"
#include "events/Messages.h"
#include "tests/ui/Suites.h"
#include "tests/ui/UiHarness.h"
#include "ui/AccountKindStep.h"
#include "ui/Commands.h"
#include "ui/CustomMailboxStep.h"
#include "ui/ModifyMailboxStep.h"
#include "ui/PublicMailboxStep.h"
#include "ui/ServerSettingsStep.h"
#include "ui/UIAccount.h"

namespace orv::test {

namespace {

// Drives the mailbox screens by key presses and typed text, then checks the events they post and
// the messages they show. Each case starts from ListOpen(), which logs in, opens the list over
// three accounts and clears the events posted so far, so later counts start from there. A
// submitting screen opens its wait dialog and stays until Report() hands it a result: a failure
// leaves the step in front for another try, a success returns to the list. The accounts live in
// the shared settings, which a case changes itself where a real operation would have done so.
MailAccount Account(const char* identity, const char* address, std::int32_t status, bool isDefault,
                    std::int32_t mailboxType = 2) {
  MailAccount a;
  a.identity = identity;
  a.address = address;
  a.name = identity;
  a.displayName = "Li Lei";
  a.login = "lilei";
  a.password = "pw";
  // Both servers are filled in, so when account 1 is modified the server step stops at the port
  // the test empties and not at a missing server.
  a.receiveServer = "pop.work.cn";
  a.sendServer = "smtp.work.cn";
  a.status = status;
  a.isDefault = isDefault;
  // 1 is a public mailbox and 2 a custom one, the same values the two creation paths put into
  // their events. The kind decides which fields and keys the modification step offers.
  a.mailboxType = mailboxType;
  return a;
}

// A logged-in window in polling mode (no status download) with the
// mailbox list open over three accounts: 1 default, 2 being set up, 3.
std::unique_ptr<UiHarness> ListOpen(std::int32_t noopInterval = 10) {
  auto h = std::make_unique<UiHarness>([noopInterval](SettingsData& s) {
    MakeRegistered(s, true);
    s.system.noopInterval = noopInterval;
    // The order here is the order of the rows: row 0 holds identity 1, row 1 identity 2, row 2
    // identity 3. Status 1 on the second account is what makes the list refuse to work on it.
    s.accounts = {Account("1", "a@work.cn", 0, true), Account("2", "b@work.cn", 1, false),
                  Account("3", "c@home.cn", 0, false, 1)};
  });
  h->Start();
  h->Post(UM_LOGIN_RESULT, 0);
  h->Command(kCmdMailboxes);
  h->app.reporter.ClearPosted();  // the start's login
  return h;
}

// Rows count from 0. The list must be the open UIAccount, since Top() is used without a null
// check, and topLevelItem() gives null for a row outside the list.
void Select(UiHarness& h, int row) {
  QTreeWidget* list = h.Top<UIAccount>()->list();
  list->setCurrentItem(list->topLevelItem(row));
}

}  // namespace

// Qt Test runs the private slots as test functions in the order of declaration. A slot whose name
// ends in _data is not a test: it fills the table for the slot of the same name, which then runs
// once per row.
class AccountScreensTest : public QObject {
  Q_OBJECT

 private slots:
  void TheListShowsEveryAccountAndRefreshesWhenAsked();
  void TheListsChoicesAreChecked();
  void RemovalAndDefaultChangeAreSubmittedAndTold();
  void APublicMailboxIsChosenFromTheServicesList();
  void ACustomMailboxChecksItsFieldsInOrder_data();
  void ACustomMailboxChecksItsFieldsInOrder();
  void AFailedLookupStillFillsInGuessedServers();
  void ACreateAfterACancelledLookupIsToldAsACreate();
  void TheServerSettingsCreateAnImapAccount_data();
  void TheServerSettingsCreateAnImapAccount();
  void AModificationWithoutChangeClosesWithoutAnEvent();
  void ACustomMailboxIsModifiedWithItsServers();
  void PushModeDownloadsTheStatusesAndTheListClosesItsSteps();
};

void AccountScreensTest::TheListShowsEveryAccountAndRefreshesWhenAsked() {
  auto h = ListOpen();
  auto* screen = h->Top<UIAccount>();
  QVERIFY(screen != nullptr);
  QCOMPARE(screen->list()->topLevelItemCount(), 3);
  // Column 1 holds the address and column 2 the mark of the default account.
  QCOMPARE(screen->list()->topLevelItem(0)->text(1), QString("a@work.cn"));
  QCOMPARE(screen->list()->topLevelItem(0)->text(2), QString("默认"));
  QCOMPARE(screen->softKeys().left()->text(), QString("返回"));
  QStringList entries;
  for (QAction* action : screen->menu()->actions()) entries << action->text();
  QCOMPARE(entries, (QStringList{"新建", "修改", "删除", "更改默认帐户"}));
  QCOMPARE(h->app.reporter.Posted<EventFetchAccountStatus>().size(), 0u);

  // A fourth account in the settings does not reach the open list by itself. The message below
  // asks for the refresh, and the count may be read after Settle() has let it be handled.
  h->Lock()->accounts.push_back(Account("4", "d@new.cn", 0, false));
  // The window is looked up by its class, as a sender without a pointer to the screen would do it.
  // After Back the same lookup has to give 0, so that no refresh goes to a closed list.
  const WindowHandle list = MessageRegistry::Instance().FindWindow(kAccountListWindowClass);
  QCOMPARE(list, screen->window());
  MessageRegistry::Instance().PostMessage(list, WM_QUERYENDSESSION, 0, 0);
  h->Settle();
  QCOMPARE(screen->list()->topLevelItemCount(), 4);
  h->Press(kCmdBack);
  QVERIFY(h->window->TopScreen() == nullptr);
  QCOMPARE(MessageRegistry::Instance().FindWindow(kAccountListWindowClass), WindowHandle{0});
}

void AccountScreensTest::TheListsChoicesAreChecked() {
  auto h = ListOpen();
  // The three commands share their first two checks: a row must be chosen, then its status must
  // allow the operation. Each refusal is told in a box and posts nothing.
  for (int command : {kCmdModify, kCmdRemove, kCmdMakeDefault}) {
    h->Press(command);
    QVERIFY(h->Told("没有选择邮箱帐户，请您确认"));
  }
  Select(*h, 1);  // being set up
  for (int command : {kCmdModify, kCmdRemove, kCmdMakeDefault}) {
    h->Press(command);
    QVERIFY(h->Told("帐户状态错误,不能进行操作"));
  }
  // Account 1 has status 0 and so passes both shared checks. What stops it is the third one, made
  // for the default change alone: it is the default already.
  Select(*h, 0);
  h->Press(kCmdMakeDefault);
  QVERIFY(h->Told("所选帐号已经是默认帐号，请您确认"));
  // Covers all seven presses above, three without a choice, three on account 2 and one on account
  // 1.
  QCOMPARE(h->app.reporter.Posted().size(), 0u);
}

void AccountScreensTest::RemovalAndDefaultChangeAreSubmittedAndTold() {
  auto h = ListOpen();
  auto* screen = h->Top<UIAccount>();
  Select(*h, 2);
  h->Press(kCmdRemove);
  QCOMPARE(h->BoxText(), QString("您确认要删除此邮箱吗?"));
  // Declining the question posts nothing and leaves row 2 chosen, so the next press asks about the
  // same account again.
  h->Answer(false);
  QCOMPARE(h->app.reporter.Posted().size(), 0u);
  h->Press(kCmdRemove);
  h->Answer(true);
  QCOMPARE(screen->waitDialog().WaitingText(), QString("正在删除帐号信息，请稍候!"));
  const auto removed = h->app.reporter.Posted<EventDeleteAccount>();
  QCOMPARE(removed.size(), 1u);
  QCOMPARE(removed[0]->identity, std::string("3"));
  QCOMPARE(removed[0]->window, screen->window());
  // A failed removal closes the wait dialog and keeps the row and its choice. The default change
  // below relies on that: it presses its key without selecting again and still gets identity 3.
  h->Report(E_ACCOUNT_STATE);
  QVERIFY(!screen->waitDialog().IsOpen());
  QVERIFY(h->Told("删除失败"));

  h->Press(kCmdMakeDefault);
  QCOMPARE(screen->waitDialog().WaitingText(), QString("正在更改默认帐号，请稍候!"));
  const auto made = h->app.reporter.Posted<EventUpdateAccount>();
  QCOMPARE(made.size(), 1u);
  // The default change travels in the same event type as a modification. makeDefault tells them
  // apart, and the account sent along already carries isDefault.
  QVERIFY(made[0]->makeDefault);
  QVERIFY(made[0]->account.isDefault);
  QCOMPARE(made[0]->account.identity, std::string("3"));
  h->Lock()->accounts.pop_back();  // as the operation would have changed them
  h->Report(S_OK);
  QVERIFY(h->Told("修改成功"));
  // Three accounts less the one popped above. The list shows two rows because a successful result
  // makes it read the settings again.
  QCOMPARE(screen->list()->topLevelItemCount(), 2);
}

void AccountScreensTest::APublicMailboxIsChosenFromTheServicesList() {
  auto h = ListOpen();
  h->Press(kCmdNew);
  auto* kind = h->Front<AccountKindStep>();
  QVERIFY(kind != nullptr);
  QCOMPARE(kind->kinds()->item(0)->text(), QString("  公众邮箱"));
  QCOMPARE(kind->kinds()->item(1)->text(), QString("  自定义邮箱"));
  // No row is chosen when the step opens, so OK is refused until setCurrentRow() is called.
  h->Press(kCmdOk);
  QVERIFY(h->Told("没有进行选择,请您确认."));
  kind->kinds()->setCurrentRow(AccountKindStep::kPublicRow);
  h->Press(kCmdOk);
  QCOMPARE(kind->waitDialog().WaitingText(), QString("正在下载公众邮箱列表，请稍候。"));
  QCOMPARE(h->app.reporter.Posted<EventFetchMailBox>().size(), 1u);
  // A failed download leaves the kind step in front with its row still chosen, which is why OK
  // alone repeats the request further down.
  h->Report(E_SOCKET_CONN);
  QVERIFY(h->Told("下载公用邮箱列表失败，请您稍候重试。"));
  QVERIFY(h->Front() == kind);

  // The mailboxes must be in the settings before the success is reported, because the next step
  // fills its domain box from them.
  h->Lock()->publicMailboxes = {{"5", "163.com"}, {"6", "qq.com"}};
  // With no accounts left, the one created below is the first and therefore has to become the
  // default.
  h->Lock()->accounts.clear();
  h->Press(kCmdOk);
  h->Report(S_OK);
  auto* step = h->Front<PublicMailboxStep>();
  QVERIFY(step != nullptr);
  QCOMPARE(step->domains()->count(), 2);
  QCOMPARE(step->domains()->currentText(), QString("163.com"));
  step->domains()->setCurrentIndex(1);
  // Password and login are both still empty here. The password is told first, so it is checked
  // before the login.
  h->Press(kCmdFinish);
  QVERIFY(h->Told("请您输入密码"));
  h->Type("password", "pw");
  h->Press(kCmdFinish);
  QVERIFY(h->Told("请输入登录名"));
  h->Type("login", "li lei");
  h->Press(kCmdFinish);
  QCOMPARE(step->waitDialog().WaitingText(), QString("正在提交信息，请稍候!"));
  const auto created = h->app.reporter.Posted<EventCreateAccount>();
  QCOMPARE(created.size(), 1u);
  const MailAccount& account = created[0]->account;
  QCOMPARE(account.address, std::string("lilei@qq.com"));
  QCOMPARE(account.mailboxId, 6);
  QCOMPARE(account.mailboxType, 1);
  QCOMPARE(account.status, 1);
  QVERIFY(account.isDefault);  // the first account
  // The step survives a failed submission with its fields intact, so the second Finish needs no
  // typing before it succeeds.
  h->Report(E_SOCKET_CONN);
  QVERIFY(h->Told("信息提交失败"));
  QVERIFY(h->Front() == step);
  h->Press(kCmdFinish);
  h->Report(S_OK);
  QVERIFY(h->Told("信息已提交"));
  QVERIFY(h->Front() == h->Top<UIAccount>());
  // Success closes the kind step as well as the public step. A step left below would cover the
  // list again.
  QVERIFY(h->Top<UIAccount>()->TopStep() == nullptr);
}

void AccountScreensTest::ACustomMailboxChecksItsFieldsInOrder_data() {
  QTest::addColumn<QString>("address");
  QTest::addColumn<QString>("login");
  QTest::addColumn<QString>("password");
  QTest::addColumn<QString>("message");
  QTest::newRow("no address") << ""
                              << "li"
                              << "pw"
                              << "邮箱地址为空，请输入邮箱地址";
  QTest::newRow("only @") << "@"
                          << "li"
                          << "pw"
                          << "邮箱地址有误，请您确认";
  QTest::newRow("two @") << "a@b@c.cn"
                         << "li"
                         << "pw"
                         << "邮箱地址有误，请您确认";
  QTest::newRow("no dot") << "a@bcn"
                          << "li"
                          << "pw"
                          << "邮箱地址有误，请您确认";
  QTest::newRow("no password") << "a@b.cn"
                               << "li"
                               << ""
                               << "请您输入密码";
  QTest::newRow("no login") << "a@b.cn"
                            << ""
                            << "pw"
                            << "请输入登录名";
}

void AccountScreensTest::ACustomMailboxChecksItsFieldsInOrder() {
  QFETCH(QString, address);
  QFETCH(QString, login);
  QFETCH(QString, password);
  QFETCH(QString, message);
  auto h = ListOpen();
  h->Press(kCmdNew);
  h->Front<AccountKindStep>()->kinds()->setCurrentRow(AccountKindStep::kCustomRow);
  h->Press(kCmdOk);
  QVERIFY(h->Front<CustomMailboxStep>() != nullptr);
  h->Type("address", address);
  h->Type("login", login);
  h->Type("password", password);
  // Finish and the way to the server settings run the same checks. A faulty field therefore keeps
  // the user on this step with either key, and nothing is posted.
  for (int command : {kCmdFinish, kCmdServerInfo}) {
    h->Press(command);
    QVERIFY(h->Told(message));
  }
  QVERIFY(h->Front<CustomMailboxStep>() != nullptr);
  QCOMPARE(h->app.reporter.Posted().size(), 0u);
}

void AccountScreensTest::AFailedLookupStillFillsInGuessedServers() {
  auto h = ListOpen();
  h->Press(kCmdNew);
  h->Front<AccountKindStep>()->kinds()->setCurrentRow(AccountKindStep::kCustomRow);
  h->Press(kCmdOk);
  auto* step = h->Front<CustomMailboxStep>();
  // The address field starts with a lone "@", so an untouched field is told as wrong and not as
  // empty.
  QCOMPARE(step->findChild<QLineEdit*>("address")->text(), QString("@"));
  h->Press(kCmdConfigure);
  QVERIFY(h->Told("邮箱地址有误，请您确认"));
  h->Type("address", "li lei@home.cn");
  h->Type("password", "pw");
  // The lookup needs no login: none has been typed yet and the event still goes out.
  h->Press(kCmdConfigure);
  QCOMPARE(step->waitDialog().WaitingText(), QString("正在配置邮箱信息，请稍候!"));
  const auto lookups = h->app.reporter.Posted<EventFetchMailConfig>();
  QCOMPARE(lookups.size(), 1u);
  QCOMPARE(lookups[0]->address, std::string("lilei@home.cn"));
  h->Report(E_SOCKET_CONN);
  QVERIFY(h->Told("获取邮箱配置失败，请您检查并手动修改邮箱配置"));
  QCOMPARE(step->findChild<QLineEdit*>("address")->text(), QString("lilei@home.cn"));
  QCOMPARE(step->findChild<QLineEdit*>("login")->text(), QString("lilei"));
  h->Press(kCmdServerInfo);
  auto* server = h->Front<ServerSettingsStep>();
  QVERIFY(server != nullptr);
  QCOMPARE(server->type()->currentText(), QString("POP3"));
  // The guesses are built from the domain: "home.cn" becomes "pop.home.cn" and "smtp.home.cn",
  // with POP3, the plain ports 110 and 25, and SSL off.
  QCOMPARE(server->findChild<QLineEdit*>("receiveServer")->text(), QString("pop.home.cn"));
  QCOMPARE(server->findChild<QLineEdit*>("receivePort")->text(), QString("110"));
  QCOMPARE(server->findChild<QLineEdit*>("sendServer")->text(), QString("smtp.home.cn"));
  QCOMPARE(server->findChild<QLineEdit*>("sendPort")->text(), QString("25"));
  QVERIFY(!server->receiveSsl()->isChecked() && !server->sendSsl()->isChecked());
  // Back keeps what was typed, unchecked; Cancel discards the record.
  h->Type("receivePort", "");
  h->Press(kCmdPrevious);
  QVERIFY(h->Front() == step);
  h->Press(kCmdServerInfo);
  // Read through Front() and not through the earlier pointer, since the step was left and entered
  // again in between. QString() compares equal to an empty text.
  QCOMPARE(h->Front()->findChild<QLineEdit*>("receivePort")->text(), QString());
  h->Press(kCmdCancel);
  QVERIFY(h->Front() == h->Top<UIAccount>());
  QCOMPARE(h->app.reporter.Posted<EventCreateAccount>().size(), 0u);
}

void AccountScreensTest::ACreateAfterACancelledLookupIsToldAsACreate() {
  auto h = ListOpen();
  h->Press(kCmdNew);
  h->Front<AccountKindStep>()->kinds()->setCurrentRow(AccountKindStep::kCustomRow);
  h->Press(kCmdOk);
  auto* step = h->Front<CustomMailboxStep>();
  h->Type("address", "li@home.cn");
  h->Type("login", "li");
  h->Type("password", "pw");
  h->Press(kCmdConfigure);
  // No result is reported for the lookup. The cancel alone must close the dialog and end the
  // lookup, or the next result would be taken for the lookup's.
  step->waitDialog().PressCancel();
  h->Settle();
  QVERIFY(!step->waitDialog().IsOpen());
  // Complete only with servers: the guesses of the server step.
  h->Press(kCmdServerInfo);
  h->Type("receiveServer", "pop.home.cn");
  h->Type("sendServer", "smtp.home.cn");
  // Previous carries the typed servers back to the mailbox step, whose own Finish then has a
  // complete record to submit.
  h->Press(kCmdPrevious);
  h->Press(kCmdFinish);
  QCOMPARE(h->app.reporter.Posted<EventCreateAccount>().size(), 1u);
  // The same step has started two operations by now. This result belongs to the create and must be
  // told with its message, not as the outcome of the cancelled lookup.
  h->Report(S_OK);
  QVERIFY(h->Told("信息已提交"));
  QVERIFY(h->Front() == h->Top<UIAccount>());
}

// The type is an index in the combo box: 1 is IMAP and -1 leaves nothing chosen. The first five
// rows have one fault each, and a port counts as missing when it is empty or "0". The last row is
// complete, and its message is the one for success.
void AccountScreensTest::TheServerSettingsCreateAnImapAccount_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("receiveServer");
  QTest::addColumn<QString>("receivePort");
  QTest::addColumn<QString>("sendServer");
  QTest::addColumn<QString>("sendPort");
  QTest::addColumn<QString>("message");
  QTest::newRow("receive server") << 1 << ""
                                  << "993"
                                  << "smtp.x.cn"
                                  << "465"
                                  << "请输入接收服务器";
  QTest::newRow("send server") << 1 << "imap.x.cn"
                               << "993"
                               << ""
                               << "465"
                               << "请输入发送服务器";
  QTest::newRow("type") << -1 << "imap.x.cn"
                        << "993"
                        << "smtp.x.cn"
                        << "465"
                        << "服务器信息中未选择服务器类型，请您选择";
  QTest::newRow("receive port") << 1 << "imap.x.cn"
                                << "0"
                                << "smtp.x.cn"
                                << "465"
                                << "请输入接收端口号";
  QTest::newRow("send port") << 1 << "imap.x.cn"
                             << "993"
                             << "smtp.x.cn"
                             << ""
                             << "请输入发送端口号";
  QTest::newRow("imap") << 1 << "imap.x.cn"
                        << "993"
                        << "smtp.x.cn"
                        << "465"
                        << "信息已提交";
}

void AccountScreensTest::TheServerSettingsCreateAnImapAccount() {
  QFETCH(int, type);
  QFETCH(QString, receiveServer);
  QFETCH(QString, receivePort);
  QFETCH(QString, sendServer);
  QFETCH(QString, sendPort);
  QFETCH(QString, message);
  auto h = ListOpen();
  h->Press(kCmdNew);
  h->Front<AccountKindStep>()->kinds()->setCurrentRow(AccountKindStep::kCustomRow);
  h->Press(kCmdOk);
  h->Type("address", "li@x.cn");
  h->Type("login", "li");
  h->Type("password", "pw");
  h->Press(kCmdServerInfo);
  auto* server = h->Front<ServerSettingsStep>();
  QVERIFY(server != nullptr);
  // When creating, the left key reads "完成"; the same step reads "确定" there when it modifies an
  // account.
  QCOMPARE(server->softKeys().left()->text(), QString("完成"));
  server->type()->setCurrentIndex(type);
  h->Type("receiveServer", receiveServer);
  h->Type("receivePort", receivePort);
  h->Type("sendServer", sendServer);
  h->Type("sendPort", sendPort);
  server->receiveSsl()->setChecked(true);
  h->Press(kCmdFinish);
  // The expected message also picks the branch: a refused row ends here with the step still in
  // front and nothing posted, the complete row goes on to the event.
  if (message != "信息已提交") {
    QVERIFY(h->Told(message));
    QVERIFY(h->Front() == server);
    QCOMPARE(h->app.reporter.Posted().size(), 0u);
    return;
  }
  const auto created = h->app.reporter.Posted<EventCreateAccount>();
  QCOMPARE(created.size(), 1u);
  const MailAccount& account = created[0]->account;
  // The account's type is not the combo index: index 1 is stored as 2.
  QCOMPARE(account.type, 2);
  QCOMPARE(account.mailboxType, 2);
  QCOMPARE(account.receivePort, 993);
  QVERIFY(account.receiveSsl);
  // No account name was typed. "li" is both the login and the part of the address before the "@".
  QCOMPARE(account.name, std::string("li"));
  QVERIFY(!account.isDefault);  // account 1 is the default
  // After E_FAIL the step stays open, so the same record can be submitted again with a plain
  // Finish.
  h->Report(E_FAIL);
  QVERIFY(h->Told("添加失败"));
  h->Press(kCmdFinish);
  h->Report(S_OK);
  QVERIFY(h->Told(message));
  QVERIFY(h->Front() == h->Top<UIAccount>());
}

void AccountScreensTest::AModificationWithoutChangeClosesWithoutAnEvent() {
  auto h = ListOpen();
  Select(*h, 2);  // a public mailbox
  h->Press(kCmdModify);
  auto* step = h->Front<ModifyMailboxStep>();
  QVERIFY(step != nullptr);
  QVERIFY(step->findChild<QLineEdit*>("address")->isReadOnly());
  // A public mailbox has Cancel on the left and OK on the right. A custom one has OK on the left,
  // as the next test but one checks.
  QCOMPARE(step->softKeys().left()->text(), QString("取消"));
  QCOMPARE(step->softKeys().right()->text(), QString("确定"));
  // OK with nothing changed is no error and no request: the step closes without a box and without
  // an event.
  h->Press(kCmdOk);
  QVERIFY(h->Front() == h->Top<UIAccount>());
  QCOMPARE(h->BoxCount(), 0);
  QCOMPARE(h->app.reporter.Posted().size(), 0u);

  Select(*h, 2);  // the refresh chose nothing
  h->Press(kCmdModify);
  // An emptied field counts as a change, so OK now runs the checks, the user's name before the
  // account name. A refusal keeps the step open for the next entry.
  h->Type("yourName", "");
  h->Press(kCmdOk);
  QVERIFY(h->Told("请输入你的姓名"));
  h->Type("yourName", "李雷");
  h->Type("name", "");
  h->Press(kCmdOk);
  QVERIFY(h->Told("请输入帐户名称"));
  h->Type("name", "家");
  h->Press(kCmdOk);
  QCOMPARE(h->Front()->waitDialog().WaitingText(), QString("正在修改帐号信息，请稍候!"));
  const auto updated = h->app.reporter.Posted<EventUpdateAccount>();
  QCOMPARE(updated.size(), 1u);
  // The default change uses this event too, so a plain modification must leave makeDefault unset.
  QVERIFY(!updated[0]->makeDefault);
  QCOMPARE(updated[0]->account.displayName, std::string("李雷"));
  QCOMPARE(updated[0]->account.name, std::string("家"));
  h->Report(E_FAIL);
  QVERIFY(h->Told("修改失败"));
  h->Press(kCmdOk);
  h->Report(S_OK);
  QVERIFY(h->Told("修改成功"));
  QVERIFY(h->Front() == h->Top<UIAccount>());
}

void AccountScreensTest::ACustomMailboxIsModifiedWithItsServers() {
  auto h = ListOpen();
  Select(*h, 0);
  h->Press(kCmdModify);
  QCOMPARE(h->Front()->softKeys().left()->text(), QString("确定"));
  // Typed in the first step but submitted from the server step. The event below must carry both
  // this password and the new port, so the two steps have to work on one record.
  h->Type("password", "new-pw");
  h->Press(kCmdServerInfo);
  auto* server = h->Front<ServerSettingsStep>();
  QVERIFY(server != nullptr);
  // The server type can be chosen when an account is created, but not changed afterwards.
  QVERIFY(!server->type()->isEnabled());
  QCOMPARE(server->softKeys().left()->text(), QString("确定"));
  h->Type("sendPort", "");
  h->Press(kCmdOk);
  QVERIFY(h->Told("请输入发送端口号"));
  h->Type("sendPort", "587");
  h->Press(kCmdOk);
  const auto updated = h->app.reporter.Posted<EventUpdateAccount>();
  QCOMPARE(updated.size(), 1u);
  QCOMPARE(updated[0]->account.password, std::string("new-pw"));
  QCOMPARE(updated[0]->account.sendPort, 587);
  // The identity has to stay that of the chosen account, since it says which one the update is
  // for.
  QCOMPARE(updated[0]->account.identity, std::string("1"));
  h->Report(S_OK);
  QVERIFY(h->Told("修改成功"));
  QVERIFY(h->Front() == h->Top<UIAccount>());
  QVERIFY(h->Top<UIAccount>()->TopStep() == nullptr);
}

void AccountScreensTest::PushModeDownloadsTheStatusesAndTheListClosesItsSteps() {
  auto h = ListOpen(1);
  // ListOpen() has cleared what the first opening posted, so the list is closed and opened again
  // to see the download that an interval of 1 brings.
  h->Press(kCmdBack);
  h->Command(kCmdMailboxes);
  QCOMPARE(h->app.reporter.Posted<EventFetchAccountStatus>().size(), 1u);
  h->Press(kCmdNew);
  // Closing the list may delete the step. A QPointer turns null when its object is deleted, so the
  // check below can accept either a deleted or a closed step without touching freed memory.
  QPointer<Screen> kind = h->Front();
  QVERIFY(h->Front<AccountKindStep>() != nullptr);
  // The list is closed directly while a step lies on top of it. The step must go with it, or it
  // would stay open without its list.
  h->Top<UIAccount>()->CloseScreen();
  h->Settle();
  QVERIFY(kind.isNull() || kind->IsClosed());
  QVERIFY(h->window->TopScreen() == nullptr);
}

ORV_UI_SUITE(AccountScreensTest);

}  // namespace orv::test

#include "AccountScreensTest.moc"
