#include "app/UIConnecter.h"

#include <algorithm>

#include "events/Messages.h"
#include "platform/MessageRegistry.h"

namespace orv {

namespace {
constexpr int kFullPercent = 100;
}  // namespace

UIConnecter::UIConnecter(DialogFactory dialogFactory) : dialogFactory_(std::move(dialogFactory)) {}

UIConnecter::~UIConnecter() {
  if (dialog_) dialog_->Close();
}

// Our message registry has no z-order, so "bring the main window to the
// front" has nothing to do here; the window itself raises when it asks.
MessageParam UIConnecter::SendToMainWindow(std::uint32_t message, MessageParam lParam) {
  MessageRegistry& registry = MessageRegistry::Instance();
  const WindowHandle main = registry.FindWindow(kMainWindowClass);
  if (main == 0) return 0;
  return registry.SendMessage(main, message, 0, lParam);
}

void UIConnecter::PostSendResult(Result code) {
  MessageRegistry& registry = MessageRegistry::Instance();
  const WindowHandle main = registry.FindWindow(kMainWindowClass);
  if (main == 0) return;
  registry.PostMessage(main, UM_MAIL_SENT, static_cast<MessageParam>(code), 0);
}

// 64-bit arithmetic so that sizes above 42 MB do not wrap; a zero total
// (nothing known about the size) shows an empty bar instead of dividing by 0.
int UIConnecter::PercentOf(std::uint32_t done) const {
  if (total_ == 0) return 0;
  const std::uint64_t percent = std::uint64_t{done} * kFullPercent / total_;
  return static_cast<int>(std::min<std::uint64_t>(percent, kFullPercent));
}

bool UIConnecter::DialogOpen() const { return dialog_ && dialog_->IsOpen(); }

void UIConnecter::StartProgress(std::uint32_t total, std::uint32_t done) {
  std::lock_guard<std::mutex> guard(mutex_);
  total_ = total;
  if (DialogOpen()) return;  // the open dialog keeps its position
  position_ = PercentOf(done);
  dialog_.reset();
  if (!dialogFactory_) return;
  dialog_ = dialogFactory_();
  if (dialog_) dialog_->Open(position_);
}

void UIConnecter::SetProgress(std::uint32_t done) {
  std::lock_guard<std::mutex> guard(mutex_);
  const int target = PercentOf(done);
  if (target <= position_) return;
  position_ = target;
  if (DialogOpen()) dialog_->Advance(target);
}

void UIConnecter::EndProgress(bool success) {
  std::unique_ptr<IProgressDialog> dialog;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    dialog = std::move(dialog_);
    total_ = 0;
    position_ = 0;
  }
  // Outside the lock: the dialog's calls go to another thread.
  if (!dialog || !dialog->IsOpen()) return;
  if (success) {
    dialog->Advance(kFullPercent);
  } else {
    dialog->ShowNetworkError();
  }
  dialog->Close();
}

}  // namespace orv
