#include "setup/AgreementWindow.h"

#include <QCloseEvent>
#include <QEventLoop>

#include "setup/Agreement.h"

namespace quenlow {

AgreementWindow::AgreementWindow()
    : text_(new QPlainTextEdit(this)),
      install_(new QPushButton(QString::fromUtf8(kInstallText), this)),
      cancel_(new QPushButton(QString::fromUtf8(kCancelText), this)),
      agree_(new QCheckBox(QString::fromUtf8(kAgreeText), this)) {
  setObjectName(QString::fromUtf8(kAgreementTitle));
  setWindowTitle(QString::fromUtf8(kAgreementTitle));
  setStyleSheet("AgreementWindow { background: white; }");
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  text_->setReadOnly(true);
  text_->setPlainText(QString::fromUtf8(AgreementText()));
  text_->setFocus();
  install_->setEnabled(false);
  connect(agree_, &QCheckBox::toggled, install_, &QPushButton::setEnabled);
  connect(install_, &QPushButton::clicked, this, [this] { End(true); });
  connect(cancel_, &QPushButton::clicked, this, [this] { End(false); });
  resize(240, 320);
}

// The controls are measured from the window's size, as the handset laid
// them out.
void AgreementWindow::resizeEvent(QResizeEvent*) {
  const int w = width();
  const int h = height();
  text_->setGeometry(8, 40, w - 12, h - 130);
  install_->setGeometry(w - 140, h - 60, 60, 22);
  cancel_->setGeometry(w - 70, h - 60, 60, 22);
  agree_->setGeometry(20, h - 85, w - 20, 22);
}

bool AgreementWindow::Run() {
  QEventLoop waiting;
  loop_ = &waiting;
  running_ = true;
  showMaximized();
  raise();
  activateWindow();
  waiting.exec();
  loop_ = nullptr;
  return installed_;
}

void AgreementWindow::End(bool install) {
  if (!running_) return;
  running_ = false;
  installed_ = install;
  hide();
  if (loop_ != nullptr) loop_->quit();
}

void AgreementWindow::closeEvent(QCloseEvent* event) {
  End(false);
  event->accept();
}

void AgreementWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange && isMinimized()) End(false);
  QWidget::changeEvent(event);
}

}  // namespace quenlow
