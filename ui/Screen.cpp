#include "ui/Screen.h"

#include <QKeyEvent>
#include <QPointer>

#include "events/Messages.h"
#include "ui/Commands.h"
#include "ui/Prompts.h"
#include "ui/StringTable.h"

namespace orv {

Screen::Screen(const ScreenContext& context, int okCommand, int cancelCommand,
               const char* windowClass)
    : Page(context.host),
      context_(context),
      okCommand_(okCommand),
      cancelCommand_(cancelCommand),
      wait_(new WaitDialog(this, *context.timers,
                           [this](std::function<void(bool)> done) { CancelRequest(done); })) {
  softKeys().onCommand = [this](int command) { OnCommand(command); };
  target_ = std::make_shared<UiMessageTarget>(
      this, [this](std::uint32_t message, MessageParam wParam, MessageParam lParam,
                   std::shared_ptr<SentMessage>) { OnMessage(message, wParam, lParam); });
  window_ = MessageRegistry::Instance().Register(windowClass, target_);
}

// After CloseScreen this repeats both calls, so they must tolerate a second run; a screen
// destroyed without it is unregistered here.
Screen::~Screen() {
  MessageRegistry::Instance().Unregister(window_);
  target_->Close();
}

void Screen::Initialize() {
  pending_ = nullptr;
  wait_->Close();
}

void Screen::Show(std::function<void()> closed) {
  closedCallback_ = std::move(closed);
  OpenOver();
}

void Screen::CancelRequest(std::function<void(bool refused)> done) {
  const IEvent* handle = pending_;
  std::shared_ptr<UiMessageTarget> target = target_;
  context_.dispatcher->Cancel(
      handle, [this, target, handle, done = std::move(done)](Result result) {
        target->RunOnUiThread([this, handle, done, refused = result != S_OK] {
          // The handle is compared because another event may have been posted meanwhile: if A was
          // cancelled while B became pending, B stays remembered.
          if (!refused && pending_ == handle) pending_ = nullptr;
          if (done) done(refused);
        });
      });
}

void Screen::CloseScreen() {
  if (closed_) return;
  closed_ = true;
  OnClose();
  wait_->Close();
  MessageRegistry::Instance().Unregister(window_);
  target_->Close();
  hide();
  if (closedCallback_) {
    auto callback = std::move(closedCallback_);
    callback();
  }
  deleteLater();
}

void Screen::PostPending(std::unique_ptr<IEvent> event) {
  pending_ = context_.dispatcher->Post(std::move(event));
}

void Screen::PostWaiting(std::unique_ptr<IEvent> event, const QString& waiting) {
  wait_->Start(waiting);
  PostPending(std::move(event));
}

void Screen::Post(std::unique_ptr<IEvent> event) { context_.dispatcher->Post(std::move(event)); }

void Screen::AskExit() {
  // The box is a child of this screen and dies with it, which keeps the captured `this` valid.
  Confirm(this, Text(IDS_CONFIRM_EXIT), [this](bool ok) {
    if (!ok) return;
    mainWindow().CloseMainWindow();
    CloseScreen();
  });
}

void Screen::TellOutcome(Result code, StringId done, StringId failed) {
  waitDialog().Close();
  if (code != S_OK) {
    Notice(this, Text(failed));
    return;
  }
  Notice(this, Text(done), [self = QPointer<Screen>(this)] {
    if (self) self->CloseScreen();
  });
}

void Screen::OnMessage(std::uint32_t message, MessageParam wParam, MessageParam lParam) {
  if (closed_) return;
  if (message != UM_REQUEST_DONE) {
    OnWindowMessage(message, wParam, lParam);
    return;
  }
  pending_ = nullptr;
  OnRequestDone(static_cast<Result>(wParam), lParam);
}

void Screen::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      OnCommand(okCommand_);
      return;
    case Qt::Key_Escape:
      OnCommand(cancelCommand_);
      return;
    default:
      Page::keyPressEvent(event);
  }
}

}  // namespace orv
