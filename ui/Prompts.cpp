/*
 * Builds message boxes that delete themselves and hand their answer to a callback. Notice and
 * Confirm both go through OpenBox, which connects the finished signal before it opens the box and
 * returns without waiting. OK, Cancel, Escape and Dismiss all end in that one signal, and the
 * dismissed flag tells the program's closing apart from the user's.
 */
#include "ui/Prompts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/StringTable.h"

namespace orv {

namespace {

constexpr int kIconSize = 32;

PromptBox* OpenBox(QWidget* parent, const QString& text, PromptIcon icon, bool withCancel,
                   std::function<void(bool ok)> answered) {
  auto* box = new PromptBox(parent, text, icon, withCancel);
  // The flag is tested when the signal arrives, so a dismissed box stays silent although it
  // finishes as Rejected like a cancelled one.
  QObject::connect(box, &QDialog::finished, box, [box, answered = std::move(answered)](int result) {
    if (box->dismissed() || !answered) return;
    answered(result == QDialog::Accepted);
  });
  box->open();
  return box;
}

}  // namespace

PromptBox::PromptBox(QWidget* parent, const QString& text, PromptIcon icon, bool withCancel)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint),
      text_(new QLabel(text, this)),
      ok_(new QPushButton(Text(IDS_KEY_OK), this)) {
  // The box is deleted once closed, so a caller that keeps the returned pointer needs a QPointer.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Text(IDS_NOTICE_TITLE));
  text_->setWordWrap(true);
  text_->setTextInteractionFlags(Qt::NoTextInteraction);
  auto* row = new QHBoxLayout;
  if (icon != PromptIcon::kNone) {
    auto* picture = new QLabel(this);
    const QStyle::StandardPixmap kind = icon == PromptIcon::kQuestion
                                            ? QStyle::SP_MessageBoxQuestion
                                            : QStyle::SP_MessageBoxInformation;
    picture->setPixmap(style()->standardIcon(kind).pixmap(kIconSize, kIconSize));
    picture->setAlignment(Qt::AlignTop);
    row->addWidget(picture);
  }
  row->addWidget(text_, 1);
  auto* keys = new QHBoxLayout;
  keys->addStretch(1);
  keys->addWidget(ok_);
  ok_->setDefault(true);
  QObject::connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  if (withCancel) {
    cancel_ = new QPushButton(Text(IDS_KEY_CANCEL), this);
    keys->addWidget(cancel_);
    QObject::connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addLayout(keys);
  // A word-wrapped text of fixed width gives the box its height.
  const QMargins margins = layout->contentsMargins();
  // The row's spacing is inherited from its parent layout, so it is read after addLayout. With
  // margins of 9 and a spacing of 6, the text gets 224 - 18 - 38 = 168 pixels beside an icon.
  const int iconWidth = icon == PromptIcon::kNone ? 0 : kIconSize + row->spacing();
  text_->setFixedWidth(kWidth - margins.left() - margins.right() - iconWidth);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void PromptBox::Dismiss() {
  // Set first, because done emits finished before it returns.
  dismissed_ = true;
  done(QDialog::Rejected);
}

PromptBox* Notice(QWidget* parent, const QString& text, std::function<void()> then,
                  PromptIcon icon) {
  std::function<void(bool)> answered;
  // The result is ignored, so Escape runs `then` as well. An empty `then` must not be wrapped, or
  // OpenBox would take the wrapper for a real callback and call it.
  if (then) answered = [then = std::move(then)](bool) { then(); };
  return OpenBox(parent, text, icon, false, std::move(answered));
}

PromptBox* Confirm(QWidget* parent, const QString& text, std::function<void(bool ok)> answered) {
  return OpenBox(parent, text, PromptIcon::kQuestion, true, std::move(answered));
}

void DismissPrompts(QWidget* parent) {
  for (PromptBox* box : parent->findChildren<PromptBox*>()) box->Dismiss();
}

}  // namespace orv
