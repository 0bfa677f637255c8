// The attachment-download progress dialog as the connector drives it: a
// progress bar (0 to 100) and the text "正在下载附件，请稍候……". The user
// interface implements it; every call may come from any thread and returns
// without waiting for the user.
#pragma once

namespace orv {

class IProgressDialog {
 public:
  virtual ~IProgressDialog() = default;
  // Shows the dialog without an owner window, the bar at `percent`.
  virtual void Open(int percent) = 0;
  // Moves the bar forward one step at a time up to `percent`; the caller
  // never asks for a position below the current one.
  virtual void Advance(int percent) = 0;
  // Shows the message box "网络错误，请稍候重试。" titled "提示" over the
  // dialog; the dialog stays on screen until the user has confirmed it,
  // also after Close. The engine's thread that reports the failure does not
  // wait for the user.
  virtual void ShowNetworkError() = 0;
  // Closes the dialog; nothing happens when it is already closed.
  virtual void Close() = 0;
  // False once the dialog has been closed, also by the user's cancel.
  virtual bool IsOpen() const = 0;
};

}  // namespace orv
