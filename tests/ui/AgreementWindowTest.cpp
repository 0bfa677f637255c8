// The installer's agreement window, offscreen: "安装" stays disabled until
// the agreement is ticked, "安装" agrees, and "取消" or closing the window
// refuses.
#include <QTest>
#include <QTimer>

#include "setup/AgreementWindow.h"
#include "tests/ui/Suites.h"

namespace orv::test {

// Checks the agreement window in two ways: without running it, for its texts and the tie between
// tick and install button, and inside Run(), for the answer that each way out gives. The second
// check is driven by a table of three answers.
class AgreementWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void InstallWaitsForTheTick();
  void TheAnswerEndsTheWindow_data();
  void TheAnswerEndsTheWindow();
};

void AgreementWindowTest::InstallWaitsForTheTick() {
  quenlow::AgreementWindow window;
  QVERIFY(!window.install()->isEnabled());
  QCOMPARE(window.install()->text(), QString("安装"));
  QCOMPARE(window.cancel()->text(), QString("取消"));
  QCOMPARE(window.agree()->text(), QString("我已阅读并同意以上协议"));
  window.agree()->setChecked(true);
  QVERIFY(window.install()->isEnabled());
  window.agree()->setChecked(false);
  QVERIFY(!window.install()->isEnabled());
}

void AgreementWindowTest::TheAnswerEndsTheWindow_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("agreed");
  QTest::newRow("install") << 0 << true;
  QTest::newRow("cancel") << 1 << false;
  QTest::newRow("close") << 2 << false;
}

void AgreementWindowTest::TheAnswerEndsTheWindow() {
  QFETCH(int, answer);
  QFETCH(bool, agreed);
  quenlow::AgreementWindow window;
  // Run() returns after the window has been answered, so the answer is queued first and given from
  // within its event loop.
  QTimer::singleShot(0, &window, [&window, answer] {
    // Ticked for all three answers, so cancel and close are shown to refuse even when the
    // agreement is accepted.
    window.agree()->setChecked(true);
    if (answer == 0) window.install()->click();
    if (answer == 1) window.cancel()->click();
    if (answer == 2) window.close();
  });
  QCOMPARE(window.Run(), agreed);
  QVERIFY(window.isHidden());
}

ORV_UI_SUITE(AgreementWindowTest);

}  // namespace orv::test

#include "AgreementWindowTest.moc"
