// The two soft keys at the bottom of every full-window page. A key either
// gives a command number or opens a menu whose entries give theirs.
#pragma once

#include <QPushButton>
#include <QWidget>
#include <functional>

class QMenu;

namespace orv {

class SoftKeyBar final : public QWidget {
 public:
  static constexpr int kHeight = 26;

  explicit SoftKeyBar(QWidget* parent);

  // An empty text hides the key.
  void SetLeft(const QString& text, int command);
  void SetRight(const QString& text, int command);
  // The right key opens `menu` (not owned) above itself.
  void SetRightMenu(const QString& text, QMenu* menu);
  void Clear();

  QPushButton* left() { return &left_; }
  QPushButton* right() { return &right_; }
  // Called with the command of a key or menu entry.
  std::function<void(int)> onCommand;

 private:
  void Pressed(int command);
  void Layout();
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;

  QPushButton left_;
  QPushButton right_;
  int leftCommand_ = 0;
  int rightCommand_ = 0;
  QMenu* rightMenu_ = nullptr;
};

// Adds an entry to `menu` that calls `handler` with `command` (also kept
// as the entry's data).
QAction* AddCommand(QMenu* menu, const QString& text, int command,
                    const std::function<void(int)>& handler);

}  // namespace orv
