// The busy indicator that a screen (or the main window) shows while its
// event runs: the caption the product name, the waiting text, eight animation frames
// in turn every 200 ms and the soft key Cancel. A non-blocking page over its
// owner: the user-interface thread keeps running, and the owner's result
// handler closes it.
#pragma once

#include <QLineEdit>
#include <functional>
#include <memory>

#include "ui/Page.h"
#include "ui/UiTimers.h"

namespace orv {

class WaitDialog final : public Page {
 public:
  static constexpr int kFrameCount = 8;
  static constexpr int kFrameIntervalMs = 200;
  static constexpr int kTextLimit = 80;

  // `cancel` asks the owner to withdraw its event and calls back with
  // refused = true when the engine already carries it out.
  using CancelRequest = std::function<void(std::function<void(bool refused)>)>;

  WaitDialog(QWidget* owner, IUiTimers& timers, CancelRequest cancel);

  // Shows `text` (at most 80 characters) and starts the animation at
  // frame 0; a dialog already open only takes the new text.
  void Start(const QString& text);
  // Stops the animation and closes; nothing happens when it is closed.
  void Close();
  bool IsOpen() const { return open_; }
  // True once the user's cancel was accepted.
  bool Cancelled() const { return cancelled_; }
  int Frame() const { return frame_; }
  QString WaitingText() const { return text_.text(); }
  // The Cancel key, as the user presses it.
  void PressCancel();

 protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Tick();
  void CancelAnswered(bool refused);

  CancelRequest cancel_;
  std::unique_ptr<IUiTimer> timer_;
  QLineEdit text_;
  int frame_ = 0;
  bool open_ = false;
  bool cancelled_ = false;
  bool cancelling_ = false;
};

}  // namespace orv
