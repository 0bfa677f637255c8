/*
 * Builds the main window over an application, scripted or passed in, and turns test calls into
 * what a user or another thread would cause. Most actions end in Settle(), which lets the
 * dispatcher and the event loop hand work to each other, so a test can check the result on the
 * next line. Boxes and screens are looked up afresh among the window's children at each call,
 * because any action may open or close them.
 */
#include "tests/ui/UiHarness.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "events/Messages.h"
#include "events/Report.h"
#include "ui/StringTable.h"

namespace orv::test {

void MakeRegistered(SettingsData& s, bool autoLogin) {
  s.registrationStatus = true;
  s.activeStatus = 1;
  s.system.autoLogin = autoLogin;
  s.user.userName = "alice_01";
  s.user.password = "secret#1";
}

UiHarness::UiHarness(const std::function<void(SettingsData&)>& prepare) {
  // The settings lock is a temporary that ends with this statement, so it is released before
  // Build() creates the window.
  if (prepare) prepare(*app.GetSettings().Lock());
  Build();
}

UiHarness::UiHarness(IApplication& application) : application_(&application) { Build(); }

void UiHarness::Build() {
  // This flag lives outside the harness and would otherwise carry over from an earlier window.
  SetFirstLoginResultHandled(false);
  MainWindowParts parts;
  parts.app = application_;
  parts.sms = &sms;
  parts.timers = &timers;
  parts.trayAvailable = true;
  parts.openFile = [this](const std::string& path) {
    opened.push_back(path);
    return true;
  };
  parts.exited = [this] { exited = true; };
  window = std::make_unique<OrvantideUI>(std::move(parts));
}

UiHarness::~UiHarness() {
  // The window goes first because it was given pointers to the timers, the SMS recorder and the
  // application; deletions it deferred then run while those members still exist.
  window.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void UiHarness::Start(bool hasCommandLine) {
  window->Start(hasCommandLine);
  Settle();
}

void UiHarness::Settle() {
  // Work finished by the dispatcher may post events, and those may queue new work, hence several
  // rounds. Deferred deletions are sent explicitly because processEvents() alone doesn't run them
  // here.
  for (int round = 0; round < 8; ++round) {
    window->dispatcher().AwaitIdle();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

void UiHarness::Post(std::uint32_t message, MessageParam wParam, MessageParam lParam) {
  MessageRegistry::Instance().PostMessage(window->window(), message, wParam, lParam);
  Settle();
}

void UiHarness::Command(int command) {
  window->Command(command);
  Settle();
}

void UiHarness::Advance(std::int64_t ms) {
  timers.Advance(ms);
  Settle();
}

PromptBox* UiHarness::Box() {
  PromptBox* top = nullptr;
  for (PromptBox* box : window->findChildren<PromptBox*>()) {
    if (box->isVisible()) top = box;
  }
  return top;
}

QString UiHarness::BoxText() {
  PromptBox* box = Box();
  return box != nullptr ? box->text() : QString();
}

int UiHarness::BoxCount() {
  int count = 0;
  for (PromptBox* box : window->findChildren<PromptBox*>()) count += box->isVisible() ? 1 : 0;
  return count;
}

void UiHarness::Answer(bool ok, bool settle) {
  PromptBox* box = Box();
  if (box == nullptr) return;
  QPushButton* button = ok ? box->okButton() : box->cancelButton();
  if (button != nullptr) button->click();
  if (settle) Settle();
}

Screen* UiHarness::Front() {
  // Children are kept in stacking order: the last visible screen is in front.
  Screen* front = nullptr;
  for (QObject* child : window->children()) {
    auto* screen = dynamic_cast<Screen*>(child);
    // A closed screen can remain a child until its deferred deletion, so it is skipped explicitly.
    if (screen != nullptr && !screen->isHidden() && !screen->IsClosed()) front = screen;
  }
  return front;
}

void UiHarness::Press(int command) {
  if (Screen* screen = Front()) screen->PressCommand(command);
  Settle();
}

void UiHarness::Report(Result code) {
  if (Screen* screen = Front()) {
    MessageRegistry::Instance().PostMessage(screen->window(), UM_REQUEST_DONE, code, 0);
  }
  Settle();
}

bool UiHarness::Told(const QString& expected) {
  // The text is read before Answer() closes the box. A wrong box is closed too, so it can't block
  // later steps; with no box the text is empty.
  const QString told = BoxText();
  if (told != expected) qWarning("told \"%s\"", qPrintable(told));
  Answer(true);
  return told == expected;
}

// Does nothing if the screen or field is missing, and doesn't settle.
void UiHarness::Type(const char* field, const QString& text) {
  Screen* screen = Front();
  if (screen == nullptr) return;
  if (auto* edit = screen->findChild<QLineEdit*>(field)) edit->setText(text);
}

}  // namespace orv::test
