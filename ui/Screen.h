// The frame of every screen: a full-window page over the main window with
// its own soft keys, busy indicator and pending event, and a window in the
// message registry to which its events report (UM_REQUEST_DONE).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "config/Settings.h"
#include "events/IEvent.h"
#include "platform/MessageRegistry.h"
#include "platform/ResultCodes.h"
#include "ui/Commands.h"
#include "ui/EventDispatcher.h"
#include "ui/IMainWindow.h"
#include "ui/IUserInterface.h"
#include "ui/Page.h"
#include "ui/StringTable.h"
#include "ui/UiMessageTarget.h"
#include "ui/UiTimers.h"
#include "ui/WaitDialog.h"

namespace orv {

// What a screen borrows from the main window.
struct ScreenContext {
  QWidget* host;  // the main window's widget
  EventDispatcher* dispatcher;
  Settings* settings;
  IUiTimers* timers;
  IMainWindow* mainWindow;
  std::string programDirectory;  // ends in "/"
};

class Screen : public Page, public IUserInterface {
 public:
  // The OK key gives `okCommand`, the Cancel key `cancelCommand`; the
  // screen's window is registered under `windowClass`.
  Screen(const ScreenContext& context, int okCommand, int cancelCommand,
         const char* windowClass = kScreenWindowClass);
  ~Screen() override;

  void Initialize() override;
  void Show(std::function<void()> closed) override;
  void CancelRequest(std::function<void(bool refused)> done) override;

  // Closes the screen, from its own keys or from outside: its busy
  // indicator goes, its window leaves the registry (a later result is
  // dropped), `closed` runs and the object is deleted later.
  void CloseScreen();
  bool IsClosed() const { return closed_; }
  WindowHandle window() const { return window_; }
  WaitDialog& waitDialog() { return *wait_; }
  // A soft key or menu entry, as the user presses it.
  void PressCommand(int command) { OnCommand(command); }

 protected:
  virtual void OnCommand(int command) = 0;
  // UM_REQUEST_DONE for this screen; the pending event is already
  // forgotten. The screen closes its busy indicator itself.
  virtual void OnRequestDone(Result code, MessageParam lParam) = 0;
  // Any other message to the screen's window.
  virtual void OnWindowMessage(std::uint32_t, MessageParam, MessageParam) {}
  // Runs first when the screen closes, from its own keys or from outside.
  virtual void OnClose() {}

  // Hands the event to the engine and remembers it for the busy
  // indicator's cancel key.
  void PostPending(std::unique_ptr<IEvent> event);
  // Shows the busy indicator with `waiting`, then posts as PostPending.
  void PostWaiting(std::unique_ptr<IEvent> event, const QString& waiting);
  // Hands an event over that nobody waits for.
  void Post(std::unique_ptr<IEvent> event);
  // The end of a screen's event: the busy indicator closes; `failed` is
  // told and the screen stays, or `done` is told and the screen closes.
  void TellOutcome(Result code, StringId done, StringId failed);
  // Asks whether to leave the program; on OK closes the main window and
  // this screen.
  void AskExit();
  Settings& settings() { return *context_.settings; }
  IMainWindow& mainWindow() { return *context_.mainWindow; }
  const ScreenContext& context() const { return context_; }

  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnMessage(std::uint32_t message, MessageParam wParam, MessageParam lParam);

  const ScreenContext context_;
  const int okCommand_;
  const int cancelCommand_;
  WaitDialog* wait_;
  std::shared_ptr<UiMessageTarget> target_;
  WindowHandle window_ = 0;
  const IEvent* pending_ = nullptr;
  std::function<void()> closedCallback_;
  bool closed_ = false;
};

}  // namespace orv
