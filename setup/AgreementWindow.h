// The agreement window: the read-only text, "安装" (enabled only while
// "我已阅读并同意以上协议" is ticked) and "取消". Runs its own loop.
#pragma once

#include <QCheckBox>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

namespace quenlow {

class AgreementWindow final : public QWidget {
 public:
  AgreementWindow();

  // Shows the window full size and waits: true for "安装", false for
  // "取消", closing or minimising the window.
  bool Run();

  QPushButton* install() { return install_; }
  QPushButton* cancel() { return cancel_; }
  QCheckBox* agree() { return agree_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void End(bool install);

  QPlainTextEdit* text_;
  QPushButton* install_;
  QPushButton* cancel_;
  QCheckBox* agree_;
  QEventLoop* loop_ = nullptr;  // the loop Run waits in, while it runs
  bool running_ = false;
  bool installed_ = false;
};

}  // namespace quenlow
