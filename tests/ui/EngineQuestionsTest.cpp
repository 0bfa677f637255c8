// The questions that engine threads send to the main window and wait for:
// answered on the user-interface thread while it keeps running, written
// only while the sender still waits, and never a deadlock with a screen
// that posts an event meanwhile.
#include <QTest>
#include <atomic>
#include <mutex>
#include <thread>

#include "config/SettingsFiles.h"
#include "events/Events.h"
#include "events/Messages.h"
#include "tests/ui/Suites.h"
#include "tests/ui/UiHarness.h"
#include "ui/Commands.h"
#include "ui/SendAccountChoice.h"
#include "ui/UiMessageTarget.h"

namespace orv::test {

// A question carries the address of a local variable of the test, which the window fills in. The
// test runs the event loop until the question shows, answers it, and only then joins the engine
// thread, because a join blocks the very thread that has to answer.
class EngineQuestionsTest : public QObject {
  Q_OBJECT

 private slots:
  void NewVersionIsAskedWhileTheBusyIndicatorKeepsAnimating();
  void NewVersionDeclinedAnswersNo();
  void ForcedUpgradeAcceptedAnswersYes();
  void ForcedUpgradeRefusedEndsTheProgramAndKeepsTheFlag();
  void ExitWhileAQuestionIsOpenReleasesTheSenderUnanswered();
  void NoDeadlockWhenTheWindowPostsWhileAnEngineThreadWaitsForIt();
  void ChooseAccountWithoutAccountsTellsTheUser();
  void ChooseAccountWithOneActiveDefaultAsksNothing();
  void ChooseAccountTakesTheDefaultAfterFiveSeconds();
  void ChooseAccountRefusesAnAccountThatCannotSend();
  void ChooseAccountClosedFromOutsideFallsBackOnTheDefault();
  void SendFromTheWindowsOwnThreadNeverWritesLater();
  void ClosedTargetDropsPostsAndReleasesSenders();
};

namespace {

// Differs from both 0 (no) and 1 (yes), so a byte that nobody wrote can be told from an answer.
constexpr std::uint8_t kUnanswered = 0xAA;

// An engine thread that sends one message to the main window and waits.
class EngineThread {
 public:
  // The thread starts at once. With an engine lock it holds that lock during the whole send and
  // lets go only when the function ends; locked_ becomes true without a lock as well.
  EngineThread(std::uint32_t message, MessageParam lParam, std::mutex* engineLock = nullptr)
      : thread_([this, message, lParam, engineLock] {
          std::unique_lock<std::mutex> lock;
          if (engineLock != nullptr) lock = std::unique_lock<std::mutex>(*engineLock);
          locked_ = true;
          MessageRegistry& registry = MessageRegistry::Instance();
          // Blocks until the window answers or releases the sender, so done_ stays false as long
          // as the question is open.
          result_ = registry.SendMessage(registry.FindWindow(kMainWindowClass), message, 0, lParam);
          done_ = true;
        }) {}
  // Joins, so an EngineThread has to be declared after the answer and the lock it uses: it is then
  // destroyed first, while both still exist.
  ~EngineThread() { Join(); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  bool done() const { return done_; }
  bool locked() const { return locked_; }

 private:
  std::atomic<bool> done_{false};
  std::atomic<bool> locked_{false};
  std::atomic<MessageParam> result_{-1};
  // Declared last, so the flags above are initialised before the thread can touch them.
  std::thread thread_;
};

MessageParam Address(void* p) { return reinterpret_cast<MessageParam>(p); }

// A window past its login: the stored settings say registered and active, and the posted result 0
// stands for a login that succeeded.
std::unique_ptr<UiHarness> Running(std::vector<MailAccount> accounts = {}) {
  auto h = std::make_unique<UiHarness>([&accounts](SettingsData& s) {
    s.registrationStatus = true;
    s.activeStatus = 1;
    s.system.autoLogin = true;
    s.accounts = accounts;
  });
  h->Start();
  h->Post(UM_LOGIN_RESULT, 0);
  return h;
}

// The tests use status 0 for an account that can send and status 2 for one that is refused.
MailAccount Account(const char* identity, int status, bool isDefault) {
  MailAccount account;
  account.identity = identity;
  account.name = identity;
  account.address = std::string(identity) + "@example.test";
  account.status = status;
  account.isDefault = isDefault;
  return account;
}

// The question comes from another thread at no fixed moment, so this keeps handling events until a
// box is there.
bool BoxAppears(UiHarness& h) {
  return QTest::qWaitFor([&] { return h.Box() != nullptr; });
}

}  // namespace

void EngineQuestionsTest::NewVersionIsAskedWhileTheBusyIndicatorKeepsAnimating() {
  auto h = Running();
  h->Command(kCmdCheckMail);  // a busy indicator of another operation
  std::uint8_t answer = kUnanswered;
  EngineThread engine(UM_NEW_VERSION, Address(&answer));
  QVERIFY(BoxAppears(*h));
  QCOMPARE(h->BoxText(), QString("检测到新版本，是否需要升级?"));
  QVERIFY(h->window->waitDialog().IsOpen());
  h->Advance(400);
  // 400 ms are two steps of 200 ms, from frame 0 to 2, although the question is open on top.
  QCOMPARE(h->window->waitDialog().Frame(), 2);
  QVERIFY(!engine.done());
  QCOMPARE(answer, kUnanswered);
  h->Answer(true);
  engine.Join();
  QCOMPARE(answer, std::uint8_t{1});
}

void EngineQuestionsTest::NewVersionDeclinedAnswersNo() {
  auto h = Running();
  std::uint8_t answer = kUnanswered;
  EngineThread engine(UM_NEW_VERSION, Address(&answer));
  QVERIFY(BoxAppears(*h));
  h->Answer(false);
  engine.Join();
  QCOMPARE(answer, std::uint8_t{0});
}

void EngineQuestionsTest::ForcedUpgradeAcceptedAnswersYes() {
  auto h = Running();
  std::uint8_t answer = kUnanswered;
  EngineThread engine(UM_FORCED_UPGRADE, Address(&answer));
  QVERIFY(BoxAppears(*h));
  QCOMPARE(h->BoxText(), QString("系统需要强制升级，请选择确定，否则系统将自动退出!"));
  h->Answer(true);
  engine.Join();
  QCOMPARE(answer, std::uint8_t{1});
  QVERIFY(!h->window->exiting());
}

void EngineQuestionsTest::ForcedUpgradeRefusedEndsTheProgramAndKeepsTheFlag() {
  auto h = Running();
  std::uint8_t answer = kUnanswered;
  EngineThread engine(UM_FORCED_UPGRADE, Address(&answer));
  QVERIFY(BoxAppears(*h));
  h->Answer(false);
  engine.Join();
  QCOMPARE(answer, std::uint8_t{0});
  QVERIFY(h->exited);
  // Loaded into fresh settings from the program directory, so the flag is known to be on disk and
  // not just in memory.
  SettingsData saved;
  QVERIFY(LoadLocal(h->app.GetProgramDirectory(), saved));
  QVERIFY(saved.forcedUpgradePending);
}

// The battery alert ends the program while an upgrade question is open:
// the engine thread must not wait for ever, and nothing is written for it.
void EngineQuestionsTest::ExitWhileAQuestionIsOpenReleasesTheSenderUnanswered() {
  auto h = Running();
  h->Post(UM_LOW_BATTERY);
  std::uint8_t answer = kUnanswered;
  EngineThread engine(UM_NEW_VERSION, Address(&answer));
  // The battery alert is the first box and the question the second; going on earlier could end the
  // program before the question was open.
  QVERIFY(QTest::qWaitFor([&] { return h->BoxCount() == 2; }));
  // Lets the alert run out, which ends the program. The join below returns only because the exit
  // releases the sender.
  h->Advance(OrvantideUI::kBatteryAlertMs);
  engine.Join();
  QCOMPARE(answer, kUnanswered);
  QVERIFY(h->exited);
}

// An engine thread holds the engine lock while it waits for the main
// window (an operation asking the user); the main window meanwhile posts
// an event, whose PostEvent needs that lock. The post waits on the
// dispatcher, the window answers, the engine thread lets go, the post
// goes through.
void EngineQuestionsTest::NoDeadlockWhenTheWindowPostsWhileAnEngineThreadWaitsForIt() {
  auto h = Running();
  std::mutex engineLock;
  h->app.reporter.onPost = [&engineLock](const IEvent&) {
    std::lock_guard<std::mutex> guard(engineLock);
  };
  std::uint8_t answer = kUnanswered;
  EngineThread engine(UM_NEW_VERSION, Address(&answer), &engineLock);
  // The lock must be taken before the window posts. Otherwise the post could get it first and the
  // two threads would never wait for each other.
  QVERIFY(QTest::qWaitFor([&] { return engine.locked(); }));
  h->window->Command(kCmdCheckMail);  // its post now waits for the lock
  QVERIFY(BoxAppears(*h));
  QVERIFY(h->window->waitDialog().IsOpen());
  // Not settled here, as the event's post still waits for the lock. Settle follows the join, when
  // the engine thread has let go of it.
  h->Answer(true, /*settle=*/false);
  engine.Join();
  QCOMPARE(answer, std::uint8_t{1});
  h->Settle();
  QCOMPARE(h->app.reporter.Posted<EventListEmail>().size(), 1u);
  // The harness outlives engineLock, so the hook that refers to the lock is removed before the
  // lock goes.
  h->app.reporter.onPost = nullptr;
}

void EngineQuestionsTest::ChooseAccountWithoutAccountsTellsTheUser() {
  auto h = Running();
  // Hidden first, to see that the message brings the window up and that it is hidden again after
  // the answer.
  h->Command(kCmdHide);
  MailAccount record;
  EngineThread engine(UM_CHOOSE_SEND_ACCOUNT, Address(&record));
  QVERIFY(BoxAppears(*h));
  QCOMPARE(h->BoxText(), QString("未配置邮箱帐户，请在邮箱管理中进行配置"));
  QVERIFY(!h->window->IsWindowHidden());
  QVERIFY(!engine.done());
  h->Answer(true);
  engine.Join();
  // An empty identity tells the sender that no account was chosen.
  QVERIFY(record.identity.empty());
  QVERIFY(h->window->IsWindowHidden());
}

void EngineQuestionsTest::ChooseAccountWithOneActiveDefaultAsksNothing() {
  auto h = Running({Account("only", 0, true)});
  MailAccount record;
  EngineThread engine(UM_CHOOSE_SEND_ACCOUNT, Address(&record));
  // Waits with the event loop running instead of joining, since no box appears here after which a
  // join would be in order.
  QVERIFY(QTest::qWaitFor([&] { return engine.done(); }));
  QCOMPARE(record.identity, std::string("only"));
  QCOMPARE(h->BoxCount(), 0);

  // The same single default account, now with status 2: it is not taken silently, the user is told
  // and the record stays empty. The first harness still exists, so the question has to reach the
  // window of the second.
  auto blocked = Running({Account("only", 2, true)});
  MailAccount second;
  EngineThread asking(UM_CHOOSE_SEND_ACCOUNT, Address(&second));
  QVERIFY(BoxAppears(*blocked));
  QCOMPARE(blocked->BoxText(), QString("帐户状态错误，不能发送邮件，请您确认。"));
  blocked->Answer(true);
  asking.Join();
  QVERIFY(second.identity.empty());
}

void EngineQuestionsTest::ChooseAccountTakesTheDefaultAfterFiveSeconds() {
  auto h = Running({Account("first", 0, false), Account("second", 0, true)});
  MailAccount record;
  EngineThread engine(UM_CHOOSE_SEND_ACCOUNT, Address(&record));
  QVERIFY(QTest::qWaitFor([&] { return h->Top<SendAccountChoice>() != nullptr; }));
  auto* choice = h->Top<SendAccountChoice>();
  QCOMPARE(choice->list()->topLevelItemCount(), 2);
  QCOMPARE(choice->list()->topLevelItem(1)->text(2), QString("默认"));
  // One millisecond short of the limit the sender still waits; the next one takes the default,
  // which is deliberately not the first account in the list.
  h->Advance(SendAccountChoice::kTimeoutMs - 1);
  QVERIFY(!engine.done());
  h->Advance(1);
  engine.Join();
  QCOMPARE(record.identity, std::string("second"));
  QVERIFY(h->window->TopScreen() == nullptr);
}

void EngineQuestionsTest::ChooseAccountRefusesAnAccountThatCannotSend() {
  auto h = Running({Account("broken", 2, false), Account("good", 0, true)});
  MailAccount record;
  EngineThread engine(UM_CHOOSE_SEND_ACCOUNT, Address(&record));
  QVERIFY(QTest::qWaitFor([&] { return h->Top<SendAccountChoice>() != nullptr; }));
  auto* choice = h->Top<SendAccountChoice>();
  // Row 0 is the account with status 2, so OK brings the error box and leaves the choice open.
  choice->list()->setCurrentItem(choice->list()->topLevelItem(0));
  choice->PressCommand(kCmdOk);
  h->Settle();
  QCOMPARE(h->BoxText(), QString("帐户状态错误，不能发送邮件，请您确认。"));
  h->Answer(true);
  QVERIFY(!engine.done());
  // "确定" restarted the 5 seconds.
  h->Advance(SendAccountChoice::kTimeoutMs - 1);
  QVERIFY(!engine.done());
  choice->list()->setCurrentItem(choice->list()->topLevelItem(1));
  choice->PressCommand(kCmdOk);
  // No time passes after the last check, so the answer comes from the key and not from the
  // timeout. It must be given within PressCommand, as the join stops this thread from handling
  // events.
  engine.Join();
  QCOMPARE(record.identity, std::string("good"));
}

void EngineQuestionsTest::ChooseAccountClosedFromOutsideFallsBackOnTheDefault() {
  auto h = Running({Account("first", 0, false), Account("second", 0, true)});
  MailAccount record;
  EngineThread engine(UM_CHOOSE_SEND_ACCOUNT, Address(&record));
  QVERIFY(QTest::qWaitFor([&] { return h->Top<SendAccountChoice>() != nullptr; }));
  // Nothing was chosen and no time has passed, so only the closing of the screen can have answered
  // with the default account.
  h->Post(UM_TRAY_NOTIFY, kTrayIconId, kTrayLeftButtonDown);  // closes the open screens
  engine.Join();
  QCOMPARE(record.identity, std::string("second"));
}

void EngineQuestionsTest::SendFromTheWindowsOwnThreadNeverWritesLater() {
  QObject receiver;
  std::shared_ptr<SentMessage> kept;
  auto target = std::make_shared<UiMessageTarget>(
      &receiver, [&kept](std::uint32_t, MessageParam, MessageParam,
                         std::shared_ptr<SentMessage> reply) { kept = reply; });
  int written = 0;
  // Waiting here would block the thread that has to answer, so Send returns 0 although the handler
  // has only kept the reply.
  QCOMPARE(target->Send(1, 0, 0), MessageParam{0});
  QVERIFY(kept != nullptr);
  // The sender is gone by now: the late answer is refused and its writing function does not run,
  // which protects memory the sender may have given up.
  QVERIFY(!kept->Complete(5, [&written] { written = 1; }));
  QCOMPARE(written, 0);
  target->Close();
}

void EngineQuestionsTest::ClosedTargetDropsPostsAndReleasesSenders() {
  QObject receiver;
  int handled = 0;
  std::shared_ptr<SentMessage> kept;
  auto target = std::make_shared<UiMessageTarget>(
      &receiver,
      [&](std::uint32_t, MessageParam, MessageParam, std::shared_ptr<SentMessage> reply) {
        ++handled;
        if (reply) kept = reply;
      });
  // Starts at -1, so the 0 checked below must have come from Send.
  std::atomic<MessageParam> result{-1};
  std::thread sender([&] { result = target->Send(2, 0, 0); });
  // The handler runs on this thread inside the wait; once kept is set, the sender is blocked with
  // its message delivered but unanswered.
  QVERIFY(QTest::qWaitFor([&] { return kept != nullptr; }));
  // Stays queued, because no events are handled between this post and the close.
  target->Post(3, 0, 0);
  target->Close();
  sender.join();
  QCOMPARE(result.load(), MessageParam{0});
  // Gives the queued post its chance to arrive; the count of 1 is the send alone.
  QCoreApplication::processEvents();
  QCOMPARE(handled, 1);  // the post queued before the close was dropped
  // Close has already released the sender with 0, so a later answer finds nobody waiting.
  QVERIFY(!kept->Complete(7));
}

ORV_UI_SUITE(EngineQuestionsTest);

}  // namespace orv::test

#include "EngineQuestionsTest.moc"
