// The busy indicator: its animation and its cancel key.
#include <QTest>
#include <fstream>

#include "events/Events.h"
#include "events/Messages.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"
#include "tests/ui/Suites.h"
#include "tests/ui/UiHarness.h"
#include "ui/Commands.h"

namespace orv::test {

// Starts a mail check, which opens the main window's wait dialog, and follows the dialog to its
// end. The clock moves by Advance() and the result comes as a UM_REQUEST_DONE message, so frames
// and order are exact. The cancel cases differ in what happens first: the request has gone out,
// the event can still be withdrawn, or the result is already queued.
class BusyIndicatorTest : public QObject {
  Q_OBJECT

 private slots:
  void ShowsFramesZeroToSevenInTurnEvery200Ms();
  void CancelAfterTheRequestWentOutIsRefusedAndKeepsWaiting();
  void AcceptedCancelWithdrawsTheEventAndCloses();
  void CancelOfAResultThatArrivedMeanwhileDoesNothing();
};

namespace {

std::unique_ptr<UiHarness> CheckingMail() {
  auto h = std::make_unique<UiHarness>();
  h->Start();
  h->window->logo().CloseLogo();
  h->Command(kCmdCheckMail);
  return h;
}

}  // namespace

void BusyIndicatorTest::ShowsFramesZeroToSevenInTurnEvery200Ms() {
  auto h = CheckingMail();
  WaitDialog& wait = h->window->waitDialog();
  QVERIFY(wait.IsOpen());
  QCOMPARE(wait.WaitingText(), QString("正在查看邮件列表，请稍候。"));
  QCOMPARE(wait.Frame(), 0);
  // One millisecond short of the 200 ms step, so the next Advance(1) shows the exact moment of the
  // change.
  h->Advance(199);
  QCOMPARE(wait.Frame(), 0);
  h->Advance(1);
  QCOMPARE(wait.Frame(), 1);
  // Eight more steps from frame 1: up to 7, back to 0 and on to 1.
  for (int frame : {2, 3, 4, 5, 6, 7, 0, 1}) {
    h->Advance(200);
    QCOMPARE(wait.Frame(), frame);
  }
  MessageRegistry::Instance().PostMessage(h->window->window(), UM_REQUEST_DONE, 0, 0);
  h->Settle();
  QVERIFY(!wait.IsOpen());
  const int frame = wait.Frame();
  h->Advance(1000);
  QCOMPARE(wait.Frame(), frame);  // the animation stopped with the dialog
}

void BusyIndicatorTest::CancelAfterTheRequestWentOutIsRefusedAndKeepsWaiting() {
  auto h = CheckingMail();
  // Set before the key is pressed, because the dialog asks the reporter during the cancel and
  // stays open on this answer.
  h->app.reporter.cancelResult.store(E_CANCEL_REFUSED);
  WaitDialog& wait = h->window->waitDialog();
  wait.PressCancel();
  h->Settle();
  QCOMPARE(h->BoxText(), QString("信息已经提交，不能取消操作，请稍候……"));
  QVERIFY(wait.IsOpen());
  QVERIFY(!wait.Cancelled());
  h->Answer(true);
  h->Advance(200);
  QCOMPARE(wait.Frame(), 1);  // still animating
  // The result still comes and is told.
  MessageRegistry::Instance().PostMessage(h->window->window(), UM_REQUEST_DONE, 0, 2);
  // The message's last argument is the number of new mails, here the 2 in the text.
  h->Settle();
  QVERIFY(!wait.IsOpen());
  QCOMPARE(h->BoxText(), QString("检测到新邮件数量为 2 封。系统正在收取邮件，请稍候查看收件箱。"));
}

void BusyIndicatorTest::AcceptedCancelWithdrawsTheEventAndCloses() {
  TempDir logDir;
  // Declared after the directory and so destroyed before it: the log ends before its files are
  // removed.
  LogScope log(logDir.path());
  auto h = CheckingMail();
  const IEvent* list = h->app.reporter.Posted<EventListEmail>()[0];
  WaitDialog& wait = h->window->waitDialog();
  wait.PressCancel();
  h->Settle();
  // Compares addresses: the event withdrawn must be the very one that the mail check posted.
  QCOMPARE(h->app.reporter.Cancelled(), std::vector<const IEvent*>{list});
  QVERIFY(!wait.IsOpen());
  QVERIFY(wait.Cancelled());
  QCOMPARE(h->window->operation(), OrvantideUI::Operation::kNone);
  QCOMPARE(h->BoxCount(), 0);
  std::ifstream in(logDir.File("log.txt"));
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  QVERIFY(text.find("事件被取消了") != std::string::npos);
}

void BusyIndicatorTest::CancelOfAResultThatArrivedMeanwhileDoesNothing() {
  auto h = CheckingMail();
  WaitDialog& wait = h->window->waitDialog();
  // The result is already on its way when the user presses the key.
  MessageRegistry::Instance().PostMessage(h->window->window(), UM_REQUEST_DONE, 0, 0);
  // The result was queued before the cancel, so it is handled first. It closes the dialog and is
  // told as usual, and the late cancel must not mark the dialog as cancelled.
  wait.PressCancel();
  h->Settle();
  QVERIFY(!wait.IsOpen());
  QVERIFY(!wait.Cancelled());
  QCOMPARE(h->BoxText(), QString("检测到新邮件数量为 0 封。"));
}

ORV_UI_SUITE(BusyIndicatorTest);

}  // namespace orv::test

#include "BusyIndicatorTest.moc"
