// The connector from the engine's threads to the user: synchronous questions
// to the main window, the mail-sent notice and the attachment-download
// progress dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "app/IProgressDialog.h"
#include "platform/ResultCodes.h"
#include "protocol/IUIConnecter.h"

namespace orv {

class UIConnecter final : public IUIConnecter {
 public:
  // Makes a new progress dialog each time one has to be opened.
  using DialogFactory = std::function<std::unique_ptr<IProgressDialog>()>;

  // Without a factory the progress calls only keep their arithmetic state.
  explicit UIConnecter(DialogFactory dialogFactory = nullptr);
  ~UIConnecter() override;
  UIConnecter(const UIConnecter&) = delete;
  UIConnecter& operator=(const UIConnecter&) = delete;

  // Blocks until the main window has handled the message; 0 when there is
  // no main window.
  MessageParam SendToMainWindow(std::uint32_t message, MessageParam lParam) override;
  // Posts UM_MAIL_SENT (wParam = code) to the main window, if there is one.
  void PostSendResult(Result code);

  // Percentages are done * 100 / total in integer arithmetic, at most 100;
  // the bar never moves backwards. Safe from any thread.
  void StartProgress(std::uint32_t total, std::uint32_t done) override;
  void SetProgress(std::uint32_t done) override;
  // Success fills the bar; failure shows the network-error box over the
  // dialog (which the user closes by confirming it). The dialog is closed in
  // both cases; the call never waits for the user.
  void EndProgress(bool success) override;

 private:
  int PercentOf(std::uint32_t done) const;
  bool DialogOpen() const;

  DialogFactory dialogFactory_;
  std::mutex mutex_;
  std::uint32_t total_ = 0;
  int position_ = 0;
  std::unique_ptr<IProgressDialog> dialog_;
};

}  // namespace orv
