// The attachment-download progress dialog as the connector drives it from
// an engine thread: what it shows, the bar that never moves back, the
// network-error box that the engine does not wait for, the user's cancel,
// and a dialog that outlives the user interface.
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <functional>
#include <thread>

#include "app/UIConnecter.h"
#include "tests/ui/Suites.h"
#include "ui/ProgressDialog.h"
#include "ui/Prompts.h"

namespace orv::test {

// Two threads play here. The calls into connecter_ that drive a download go through
// OnEngineThread, while the widgets are touched only on the test's own thread, which is the user
// interface's. init and cleanup run around each slot, so every test has its own pair of objects.
class ProgressDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void ShowsTheWaitingTextAndTheBarThatNeverMovesBack();
  void SuccessFillsTheBarAndCloses();
  void FailureShowsTheBoxWithoutHoldingTheEngine();
  void CancelEndsTheDialogAndTheNextDownloadOpensAnother();
  void ClosedBeforeItShowedShowsNothing();
  void ADialogOutlivingTheUserInterfaceDoesNothing();

 private:
  // Runs `calls` on a thread of its own, as the engine's I/O thread would,
  // waits for it and lets the user-interface thread run what it handed over.
  void OnEngineThread(const std::function<void()>& calls);
  ProgressWindow* Window();
  PromptBox* Box();

  // Declared before connecter_, which is built from its factory, so it is also destroyed after it.
  std::unique_ptr<ProgressDialogs> dialogs_;
  std::unique_ptr<UIConnecter> connecter_;
};

void ProgressDialogTest::init() {
  dialogs_ = std::make_unique<ProgressDialogs>();
  connecter_ = std::make_unique<UIConnecter>(dialogs_->Factory());
}

void ProgressDialogTest::cleanup() {
  // The connector goes before the dialogs it drives.
  connecter_.reset();
  dialogs_.reset();
  // Objects given to deleteLater outside an event loop stay until this event is asked for by its
  // type; left alone, windows would last into the next test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ProgressDialogTest::OnEngineThread(const std::function<void()>& calls) {
  std::thread engine(calls);
  // The join comes before any event is handled. A call that waited for the user interface would
  // hang here, so getting past this line shows that the engine is not held up.
  engine.join();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

ProgressWindow* ProgressDialogTest::Window() {
  const QList<ProgressWindow*> shown = dialogs_->Windows();
  // Two windows give null just as none does, so a dialog opened twice by mistake fails the
  // caller's check.
  return shown.size() == 1 ? shown.front() : nullptr;
}

PromptBox* ProgressDialogTest::Box() {
  ProgressWindow* window = Window();
  if (window == nullptr) return nullptr;
  for (PromptBox* box : window->findChildren<PromptBox*>()) {
    // An answered box may still be a child of the window for a while, so only a visible one
    // counts.
    if (box->isVisible()) return box;
  }
  return nullptr;
}

void ProgressDialogTest::ShowsTheWaitingTextAndTheBarThatNeverMovesBack() {
  // 50 of 200 is 25 on the bar's scale of 0 to 100, and 150 further down is 75.
  OnEngineThread([this] { connecter_->StartProgress(200, 50); });
  ProgressWindow* window = Window();
  QVERIFY(window != nullptr);
  QCOMPARE(window->windowTitle(), QString("对话框"));
  QCOMPARE(window->text()->text(), QString("正在下载附件，请稍候……"));
  QVERIFY(window->text()->isReadOnly());
  QCOMPARE(window->bar()->minimum(), 0);
  QCOMPARE(window->bar()->maximum(), 100);
  QCOMPARE(window->bar()->value(), 25);
  OnEngineThread([this] { connecter_->SetProgress(150); });
  QCOMPARE(window->bar()->value(), 75);
  // 100 of 200 would be 50, behind the 75 already shown, so the bar stays.
  OnEngineThread([this] { connecter_->SetProgress(100); });
  QCOMPARE(window->bar()->value(), 75);
  // A second start while it is open keeps the position.
  OnEngineThread([this] { connecter_->StartProgress(1000, 0); });
  QCOMPARE(dialogs_->Windows().size(), 1);
  // Taken as a new start, 0 of 1000 would have put the bar back to 0.
  QCOMPARE(window->bar()->value(), 75);
}

void ProgressDialogTest::SuccessFillsTheBarAndCloses() {
  OnEngineThread([this] { connecter_->StartProgress(100, 10); });
  QPointer<ProgressWindow> window = Window();
  QVERIFY(!window.isNull());
  // A value the bar cannot have, so that 100 can only come from the signal.
  int filled = -1;
  // The bar is read at the moment of closing, since the window may be gone once the call below
  // returns.
  QObject::connect(window.data(), &QDialog::finished, [&] { filled = window->bar()->value(); });
  OnEngineThread([this] { connecter_->EndProgress(true); });
  QCOMPARE(filled, 100);
  QVERIFY(dialogs_->Windows().isEmpty());
}

void ProgressDialogTest::FailureShowsTheBoxWithoutHoldingTheEngine() {
  OnEngineThread([this] { connecter_->StartProgress(100, 40); });
  // The engine's thread has returned (OnEngineThread joined it) before
  // anybody answered the box.
  OnEngineThread([this] { connecter_->EndProgress(false); });
  PromptBox* box = Box();
  QVERIFY(box != nullptr);
  QCOMPARE(box->text(), QString("网络错误，请稍候重试。"));
  QCOMPARE(box->windowTitle(), QString("提示"));
  // There is nothing to choose, so the box has only its OK button.
  QVERIFY(box->cancelButton() == nullptr);
  // A failure leaves the bar where it was instead of filling it.
  QCOMPARE(Window()->bar()->value(), 40);
  box->okButton()->click();
  // The window goes only after its box is answered, and by way of the event loop, hence the wait.
  QVERIFY(QTest::qWaitFor([this] { return dialogs_->Windows().isEmpty(); }));
}

void ProgressDialogTest::CancelEndsTheDialogAndTheNextDownloadOpensAnother() {
  OnEngineThread([this] { connecter_->StartProgress(100, 10); });
  QVERIFY(Window() != nullptr);
  Window()->cancelButton()->click();
  QVERIFY(QTest::qWaitFor([this] { return dialogs_->Windows().isEmpty(); }));
  // Progress that arrives after the cancel is dropped and does not open the window again.
  OnEngineThread([this] { connecter_->SetProgress(50); });
  QVERIFY(dialogs_->Windows().isEmpty());
  OnEngineThread([this] { connecter_->StartProgress(100, 20); });
  QVERIFY(Window() != nullptr);
  // The new dialog starts at its own 20, with nothing left over from the cancelled one.
  QCOMPARE(Window()->bar()->value(), 20);
  OnEngineThread([this] { connecter_->EndProgress(false); });
  QVERIFY(Box() != nullptr);
}

void ProgressDialogTest::ClosedBeforeItShowedShowsNothing() {
  // Both start with the opposite of what is expected, so a value that was not set fails the test.
  bool openAfterOpen = false;
  bool openAfterClose = true;
  OnEngineThread([&] {
    std::unique_ptr<IProgressDialog> dialog = dialogs_->Make();
    dialog->Open(30);
    // The dialog counts as open from the call on, although the user-interface thread has not yet
    // had a turn to show it.
    openAfterOpen = dialog->IsOpen();
    dialog->Close();
    openAfterClose = dialog->IsOpen();
    // Calls after Close must not bring the window or the error box back when the queued work runs.
    dialog->Advance(60);
    dialog->ShowNetworkError();
  });
  QVERIFY(openAfterOpen);
  QVERIFY(!openAfterClose);
  QVERIFY(dialogs_->Windows().isEmpty());
  // All windows of the program are searched too, in case one is up that the list above does not
  // know.
  const QWidgetList windows = QApplication::topLevelWidgets();
  QVERIFY(std::none_of(windows.begin(), windows.end(), [](QWidget* w) {
    return qobject_cast<QDialog*>(w) != nullptr && w->isVisible();
  }));
}

void ProgressDialogTest::ADialogOutlivingTheUserInterfaceDoesNothing() {
  OnEngineThread([this] { connecter_->StartProgress(100, 10); });
  QPointer<ProgressWindow> window = Window();
  QVERIFY(!window.isNull());
  dialogs_.reset();  // the program's user interface goes first
  // Destroying the dialogs deletes an open window at once, not at some later event.
  QVERIFY(window.isNull());
  // The connector still holds its dialog and the factory. Each call has to find out that the user
  // interface is gone and do nothing; getting through them without a crash is the check.
  OnEngineThread([this] {
    connecter_->SetProgress(60);
    connecter_->EndProgress(false);
    connecter_->StartProgress(100, 0);
  });
  // Here the connector goes last, the reverse of cleanup, which then finds both pointers empty.
  connecter_.reset();
}

ORV_UI_SUITE(ProgressDialogTest);

}  // namespace orv::test

#include "ProgressDialogTest.moc"
