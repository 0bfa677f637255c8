// The input rules and messages of the registration and login screens, and
// what registration does with its result.
#include <QTest>

#include "base/CredentialRules.h"
#include "events/Events.h"
#include "events/Messages.h"
#include "events/Report.h"
#include "tests/ui/Suites.h"
#include "tests/ui/UiHarness.h"
#include "ui/AccountKindStep.h"
#include "ui/Commands.h"
#include "ui/UIAccount.h"
#include "ui/UILogin.h"
#include "ui/UIRegister.h"

namespace orv::test {

// Each case starts a fresh UiHarness, types into fields found by name, presses a command on the
// top screen and lets Settle run the posted work before it reads the box text and the events the
// reporter recorded. No engine answers here, so a test that needs an outcome posts UM_REQUEST_DONE
// to the screen's own window, with the result code as the first parameter and 0 for success. The
// validation rows also go straight to CheckCredentials, which ties the rule function and both
// screens to one table of expected messages.
class RegistrationTest : public QObject {
  Q_OBJECT

 private slots:
  void ValidationTable_data();
  void ValidationTable();
  void ValidationStopsAtTheFirstFailure();
  void FieldsTakeAtMostSixteenCharacters();
  void SuccessShowsNoMessageAndGoesOnToTheMailboxes();
  void FailureTellsWhyAndKeepsTheScreen_data();
  void FailureTellsWhyAndKeepsTheScreen();
  void ExitAsksAndClosesTheProgram();
};

namespace {

// Both values pass the rules, so a row that uses them is judged on the field it varies. Each has 7
// characters, inside the range of 6 to 16.
const char kGood[] = "Good_01";
const char kGoodPassword[] = "pa!ss#1";

// The caller owns the harness and must keep it alive for as long as it uses a screen pointer or an
// event taken from it.
std::unique_ptr<UiHarness> RegistrationOpen() {
  auto harness = std::make_unique<UiHarness>();
  harness->Start();
  harness->Post(UM_SHOW_REGISTER);
  return harness;
}

}  // namespace

// Each row: what is typed, and the message it gives ("" = accepted). The
// rows are checked against the rules and, where the text fits the fields,
// typed into the registration screen and, without the confirmation, the
// login screen.
void RegistrationTest::ValidationTable_data() {
  QTest::addColumn<QString>("user");
  QTest::addColumn<QString>("password");
  QTest::addColumn<QString>("confirmation");
  QTest::addColumn<QString>("message");
  const QString userFormat = "用户名格式错误,可由6-16位字母、数字和下划线组成,请您确认";
  const QString passwordFormat = "密码格式错误，可由6-16位不含空格的可打印字符组成，请您确认";
  const QString confirmation = "确认密码有误，请您确认";
  QTest::newRow("user empty") << "" << kGoodPassword << kGoodPassword << "用户名为空，请您确认";
  // The lengths 5 and 17 lie just outside the range, and the accepted names further down sit on
  // its ends: "a_1B2c" has 6 characters and "abcdefghijklmn_9" has 16.
  QTest::newRow("user of 5 letters") << "abcde" << kGoodPassword << kGoodPassword << userFormat;
  QTest::newRow("user of 17 letters")
      << "abcdefghijklmnopq" << kGoodPassword << kGoodPassword << userFormat;
  QTest::newRow("user with a hyphen") << "abc-def" << kGoodPassword << kGoodPassword << userFormat;
  // This name has 7 characters and 9 bytes in UTF-8. Both counts lie within 6 to 16, so only the
  // character set can reject it.
  QTest::newRow("user with a Chinese character")
      << "abc中def" << kGoodPassword << kGoodPassword << userFormat;
  QTest::newRow("user of six mixed characters") << "a_1B2c" << kGoodPassword << kGoodPassword << "";
  QTest::newRow("user of 16 characters")
      << "abcdefghijklmn_9" << kGoodPassword << kGoodPassword << "";
  QTest::newRow("password empty") << kGood << ""
                                  << ""
                                  << "请您输入密码";
  QTest::newRow("password with a space") << kGood << "abc def"
                                         << "abc def" << passwordFormat;
  QTest::newRow("password with a Chinese character") << kGood << "abc中文de"
                                                     << "abc中文de" << passwordFormat;
  // Five characters fail and the same text with one more, in the row below, passes. The pair fixes
  // the lower limit and shows that punctuation counts like letters.
  QTest::newRow("password of 5 characters") << kGood << "a!b#c"
                                            << "a!b#c" << passwordFormat;
  QTest::newRow("password of letters and punctuation") << kGood << "a!b#c$"
                                                       << "a!b#c$"
                                                       << "";
  // DEL is the sixth character. The five letters before it would be too short alone, so the row
  // passes only if DEL is both allowed and counted.
  QTest::newRow("password with DEL (0x7F)") << kGood << "abcde\x7f"
                                            << "abcde\x7f"
                                            << "";
  QTest::newRow("confirmation empty") << kGood << kGoodPassword << "" << confirmation;
  // Same length as the password and different only in the last character, so a comparison of
  // lengths or of a prefix would miss it.
  QTest::newRow("confirmation different") << kGood << kGoodPassword << "pa!ss#2" << confirmation;
}

// A row runs up to three times: through CheckCredentials, through the registration screen and
// through the login screen. The first pass tells a broken rule from a screen that applies it
// wrongly.
void RegistrationTest::ValidationTable() {
  QFETCH(QString, user);
  QFETCH(QString, password);
  QFETCH(QString, confirmation);
  QFETCH(QString, message);

  const std::string u = user.toStdString(), p = password.toStdString();
  const std::string c = confirmation.toStdString();
  // The view points into c and is itself passed by address, so both must outlive the call to
  // CheckCredentials.
  const std::string_view cv = c;
  const CredentialFault fault = CheckCredentials(u, p, &cv);
  QCOMPARE(fault == CredentialFault::kNone ? QString() : Text(FaultMessage(fault)), message);

  // The fields cut off longer text, so typing the name of 17 letters would leave 16 valid ones and
  // the screen would accept what the rule rejects. Such a row ends after the direct check.
  if (user.size() > kCredentialFieldLimit || password.size() > kCredentialFieldLimit) return;
  auto harness = RegistrationOpen();
  harness->Type("userName", user);
  harness->Type("password", password);
  harness->Type("confirmation", confirmation);
  harness->Top<UIRegister>()->PressCommand(kCmdRegister);
  harness->Settle();
  QCOMPARE(harness->BoxText(), message);
  // A rejected row must not reach the engine: an empty message expects one EventRegister, any
  // other message expects none.
  QCOMPARE(harness->app.reporter.Posted<EventRegister>().size(), message.isEmpty() ? 1u : 0u);

  // The login screen applies the same rules, without a confirmation.
  auto login = std::make_unique<UiHarness>();
  login->Start();
  login->Post(UM_SHOW_LOGIN);
  login->Type("userName", user);
  login->Type("password", password);
  login->Top<UILogin>()->PressCommand(kCmdLogin);
  login->Settle();
  // The login screen has no confirmation to compare, so the two rows that fail only there must
  // pass here without a box.
  const bool confirmationRow = message == "确认密码有误，请您确认";
  QCOMPARE(login->BoxText(), confirmationRow ? QString() : message);
}

// Both fields are wrong: the name has a hyphen and the password is empty. The name is checked
// first, so its message is the one shown, and the box count shows that the password adds no second
// box.
void RegistrationTest::ValidationStopsAtTheFirstFailure() {
  auto harness = RegistrationOpen();
  harness->Type("userName", "bad-name");
  harness->Type("password", "");
  harness->Top<UIRegister>()->PressCommand(kCmdRegister);
  harness->Settle();
  QCOMPARE(harness->BoxText(), QString("用户名格式错误,可由6-16位字母、数字和下划线组成,请您确认"));
  QCOMPARE(harness->BoxCount(), 1);
  QVERIFY(harness->Box()->windowTitle() == "提示");
}

void RegistrationTest::FieldsTakeAtMostSixteenCharacters() {
  auto harness = RegistrationOpen();
  for (const char* field : {"userName", "password", "confirmation"}) {
    // Twenty characters go in and 16 must remain. The limit belongs to the field itself, as no
    // command is pressed.
    harness->Type(field, QString(20, 'x'));
    QCOMPARE(harness->window->TopScreen()->findChild<QLineEdit*>(field)->text().size(), 16);
  }
}

void RegistrationTest::SuccessShowsNoMessageAndGoesOnToTheMailboxes() {
  auto harness = RegistrationOpen();
  harness->Type("userName", kGood);
  harness->Type("password", kGoodPassword);
  harness->Type("confirmation", kGoodPassword);
  auto* screen = harness->Top<UIRegister>();
  screen->form().cmwap->setChecked(true);
  screen->PressCommand(kCmdRegister);
  harness->Settle();

  QVERIFY(screen->waitDialog().IsOpen());
  QCOMPARE(screen->waitDialog().WaitingText(), QString("正在为您注册墨隼服务，请稍候!"));
  const auto registered = harness->app.reporter.Posted<EventRegister>();
  QCOMPARE(registered.size(), 1u);
  QCOMPARE(registered[0]->userName, std::string(kGood));
  QCOMPARE(registered[0]->password, std::string(kGoodPassword));
  QCOMPARE(registered[0]->window, screen->window());
  QCOMPARE(harness->Lock()->system.connectType, 1);

  MessageRegistry::Instance().PostMessage(screen->window(), UM_REQUEST_DONE, 0, 0);
  harness->Settle();
  const auto fetches = harness->app.reporter.Posted<EventFetchSyncConfig>();
  QCOMPARE(fetches.size(), 1u);
  QCOMPARE(fetches[0]->window, WindowHandle{0});
  QVERIFY(!harness->Lock()->system.firstLogin);
  QVERIFY(FirstLoginResultHandled());
  // The mailbox list comes next and starts a new mailbox by itself, once.
  auto* accounts = harness->Top<UIAccount>();
  QVERIFY(accounts != nullptr);
  QVERIFY(dynamic_cast<AccountKindStep*>(accounts->TopStep()) != nullptr);
  QVERIFY(!harness->window->registrationJustFinished());
  QCOMPARE(harness->BoxCount(), 0);
  accounts->TopStep()->PressCommand(kCmdCancel);
  harness->Settle();
  QVERIFY(accounts->TopStep() == nullptr);
  accounts->PressCommand(kCmdBack);
  harness->Settle();
  QVERIFY(harness->window->TopScreen() == nullptr);
  harness->Command(kCmdMailboxes);
  QVERIFY(harness->Top<UIAccount>() != nullptr);
  QVERIFY(harness->Top<UIAccount>()->TopStep() == nullptr);
}

void RegistrationTest::FailureTellsWhyAndKeepsTheScreen_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("message");
  QTest::newRow("403") << 403 << "用户已存在";
  // A failed connection and a result of 500 share one text, while 403 has its own.
  QTest::newRow("connection failed") << int(E_SOCKET_CONN) << "网络错误，请检查手机网络设置!";
  QTest::newRow("500") << 500 << "网络错误，请检查手机网络设置!";
}

void RegistrationTest::FailureTellsWhyAndKeepsTheScreen() {
  QFETCH(int, code);
  QFETCH(QString, message);
  auto harness = RegistrationOpen();
  harness->Type("userName", kGood);
  harness->Type("password", kGoodPassword);
  harness->Type("confirmation", kGoodPassword);
  auto* screen = harness->Top<UIRegister>();
  screen->PressCommand(kCmdRegister);
  harness->Settle();
  // The busy dialog must be closed by the failure, but the screen and the typed name stay, so that
  // the user can correct the entry and try again.
  MessageRegistry::Instance().PostMessage(screen->window(), UM_REQUEST_DONE, code, 0);
  harness->Settle();
  QCOMPARE(harness->BoxText(), message);
  QVERIFY(!screen->waitDialog().IsOpen());
  QCOMPARE(harness->window->TopScreen(), static_cast<Screen*>(screen));
  QCOMPARE(screen->form().userName->text(), QString(kGood));
}

void RegistrationTest::ExitAsksAndClosesTheProgram() {
  auto harness = RegistrationOpen();
  harness->Top<UIRegister>()->PressCommand(kCmdExit);
  harness->Settle();
  QCOMPARE(harness->BoxText(), QString("即将退出系统,停止墨隼服务,请您确认!"));
  // Refusing must leave the window running. The command is then given again on the same screen,
  // and the final count of one shutdown shows that the refused attempt caused none.
  harness->Answer(false);
  QVERIFY(!harness->window->exiting());
  harness->Top<UIRegister>()->PressCommand(kCmdExit);
  harness->Settle();
  harness->Answer(true);
  QVERIFY(harness->exited);
  QCOMPARE(harness->app.shutdowns.load(), 1);
}

ORV_UI_SUITE(RegistrationTest);

}  // namespace orv::test

#include "RegistrationTest.moc"
