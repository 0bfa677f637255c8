/*
 * Turns clicks on two flat buttons into command numbers for onCommand. Each side stores its
 * command, and the right side may hold a menu instead, which then takes precedence over the
 * command. Menu entries don't pass through Pressed; AddCommand wires each one to its own handler.
 */
#include "ui/SoftKeyBar.h"

#include <QMenu>
#include <QPainter>

#include "ui/Theme.h"

namespace orv {

SoftKeyBar::SoftKeyBar(QWidget* parent) : QWidget(parent), left_(this), right_(this) {
  for (QPushButton* key : {&left_, &right_}) {
    key->setFlat(true);
    // Without focus, the buttons leave the keyboard to the page, whose key handler turns Enter and
    // Escape into commands.
    key->setFocusPolicy(Qt::NoFocus);
    key->setStyleSheet(theme::kSoftKeyStyle);
    key->hide();
  }
  QObject::connect(&left_, &QPushButton::clicked, [this] { Pressed(leftCommand_); });
  QObject::connect(&right_, &QPushButton::clicked, [this] {
    if (rightMenu_ != nullptr) {
      const QSize size = rightMenu_->sizeHint();
      // The menu's bottom right corner meets the bar's top right one: for a bar 240 wide and a
      // menu of 100 by 80 the origin is (140, -80).
      rightMenu_->popup(mapToGlobal(QPoint(width() - size.width(), -size.height())));
    } else {
      Pressed(rightCommand_);
    }
  });
}

void SoftKeyBar::SetLeft(const QString& text, int command) {
  left_.setText(text);
  left_.setVisible(!text.isEmpty());
  leftCommand_ = command;
}

void SoftKeyBar::SetRight(const QString& text, int command) {
  right_.setText(text);
  right_.setVisible(!text.isEmpty());
  rightCommand_ = command;
  // An old menu left here would still open in place of the new command.
  rightMenu_ = nullptr;
}

void SoftKeyBar::SetRightMenu(const QString& text, QMenu* menu) {
  // Must come first, since SetRight clears rightMenu_.
  SetRight(text, 0);
  rightMenu_ = menu;
}

void SoftKeyBar::Clear() {
  SetLeft(QString(), 0);
  SetRight(QString(), 0);
}

void SoftKeyBar::Pressed(int command) {
  // Command 0 stands for a key without a command.
  if (command != 0 && onCommand) onCommand(command);
}

void SoftKeyBar::Layout() {
  // The right key takes the odd pixel: a width of 241 gives 120 and 121.
  const int half = width() / 2;
  left_.setGeometry(0, 0, half, height());
  right_.setGeometry(half, 0, width() - half, height());
}

void SoftKeyBar::resizeEvent(QResizeEvent*) { Layout(); }

void SoftKeyBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), theme::kBarColor);
  if (left_.isVisible() && right_.isVisible()) {
    painter.setPen(theme::kBarLineColor);
    painter.drawLine(width() / 2, 5, width() / 2, height() - 5);
  }
}

QAction* AddCommand(QMenu* menu, const QString& text, int command,
                    const std::function<void(int)>& handler) {
  QAction* action = menu->addAction(text);
  action->setData(command);
  // The handler is copied, so assigning a new one to its source later doesn't affect this entry.
  // It must not be empty.
  QObject::connect(action, &QAction::triggered, menu, [handler, command] { handler(command); });
  return action;
}

}  // namespace orv
