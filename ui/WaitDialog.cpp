/*
 * Shows a busy page and lets the user ask for the work to be withdrawn. Start opens it and runs
 * the timer, whose ticks advance the frame and repaint; Close stops the timer and hides the page.
 * A cancel goes out through the owner's callback and comes back to CancelAnswered, which closes
 * the page unless the request was refused.
 */
#include "ui/WaitDialog.h"

#include <QKeyEvent>
#include <QPainter>

#include "base/Log.h"
#include "ui/Commands.h"
#include "ui/Pictures.h"
#include "ui/Prompts.h"
#include "ui/StringTable.h"

namespace orv {

namespace {
constexpr int kFrameY = 80;
constexpr int kFrameWidth = 90;
constexpr int kFrameHeight = 40;
constexpr QPoint kFixedPicture{130, 140};
}  // namespace

WaitDialog::WaitDialog(QWidget* owner, IUiTimers& timers, CancelRequest cancel)
    : Page(owner), cancel_(std::move(cancel)), text_(this) {
  timer_ = timers.Make([this] { Tick(); }, /*singleShot=*/false);
  text_.setReadOnly(true);
  text_.setFocusPolicy(Qt::NoFocus);
  text_.setFrame(false);
  text_.setAlignment(Qt::AlignCenter);
  text_.setGeometry(8, 40, 224, 24);
  softKeys().SetRight(Text(IDS_KEY_CANCEL), kCmdCancel);
  // Whatever command the soft keys send counts as Cancel, so its number is ignored.
  softKeys().onCommand = [this](int) { PressCancel(); };
  body().setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WaitDialog::Start(const QString& text) {
  text_.setText(text.left(kTextLimit));
  if (open_) return;
  open_ = true;
  // Cancelled() keeps its value after the page closes, until this next opening.
  cancelled_ = false;
  cancelling_ = false;
  frame_ = 0;
  softKeys().right()->setEnabled(true);
  timer_->Start(kFrameIntervalMs);
  OpenOver();
  update();
}

void WaitDialog::Close() {
  if (!open_) return;
  open_ = false;
  timer_->Stop();
  hide();
}

void WaitDialog::Tick() {
  frame_ = (frame_ + 1) % kFrameCount;
  update();
}

void WaitDialog::PressCancel() {
  // One request at a time: further presses are dropped until the owner has answered.
  if (!open_ || cancelling_) return;
  cancelling_ = true;
  softKeys().right()->setEnabled(false);
  cancel_([this](bool refused) { CancelAnswered(refused); });
}

void WaitDialog::CancelAnswered(bool refused) {
  cancelling_ = false;
  softKeys().right()->setEnabled(true);
  if (!open_) return;  // the result arrived meanwhile
  if (refused) {
    Notice(this, Text(IDS_CANCEL_REFUSED));
    return;
  }
  cancelled_ = true;
  logText(TextUtf8(IDS_LOG_EVENT_CANCELLED));
  Close();
}

void WaitDialog::paintEvent(QPaintEvent* event) {
  Page::paintEvent(event);
  QPainter painter(this);
  const int step = width() / kFrameCount;
  // On a page 240 wide a step is 30, so the picture stands at x = 30 in frame 0 and at 120 in
  // frame 3.
  painter.drawPixmap(QRect((frame_ + 1) * step, kFrameY, kFrameWidth, kFrameHeight),
                     pictures::WaitFrame(frame_));
  painter.drawPixmap(QRect(kFixedPicture, pictures::WaitGoal().size()), pictures::WaitGoal());
}

void WaitDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    PressCancel();
    return;
  }
  Page::keyPressEvent(event);
}

}  // namespace orv
