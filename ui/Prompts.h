// Message boxes: titled with the notice title, on top of everything, modal
// to the main window but never blocking the user-interface thread: the
// answer arrives through a callback. They are narrow enough for the
// handset-shaped window. A box closed by the program (DismissPrompts)
// calls nothing.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <functional>

namespace orv {

enum class PromptIcon { kNone, kInformation, kQuestion };

class PromptBox final : public QDialog {
 public:
  static constexpr int kWidth = 224;

  PromptBox(QWidget* parent, const QString& text, PromptIcon icon, bool withCancel);

  QString text() const { return text_->text(); }
  QPushButton* okButton() { return ok_; }
  // Null for a notice.
  QPushButton* cancelButton() { return cancel_; }
  // Closes the box without calling its callback.
  void Dismiss();
  bool dismissed() const { return dismissed_; }

 private:
  QLabel* text_;
  QPushButton* ok_;
  QPushButton* cancel_ = nullptr;
  bool dismissed_ = false;
};

// One key OK; `then` runs after the user closed the box.
PromptBox* Notice(QWidget* parent, const QString& text, std::function<void()> then = nullptr,
                  PromptIcon icon = PromptIcon::kInformation);
// OK and Cancel; `answered(true)` for OK, false for Cancel or the Cancel
// key.
PromptBox* Confirm(QWidget* parent, const QString& text, std::function<void(bool ok)> answered);
// Closes every box below `parent` without calling their callbacks.
void DismissPrompts(QWidget* parent);

}  // namespace orv
