// The attachment-download progress dialog: a small window of its own (no
// owner window) with the waiting text, a bar from 0 to 100 and Cancel. The
// connector drives it from the engine's threads; every call is handed to
// the user-interface thread and returns at once, so a download never waits
// for the screen or the user (the network-error box included).
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <memory>

#include "app/IProgressDialog.h"
#include "app/UIConnecter.h"
#include "ui/UiMessageTarget.h"

namespace orv {

class ProgressWindow final : public QDialog {
 public:
  static constexpr int kWidth = 224;

  ProgressWindow();

  QProgressBar* bar() { return bar_; }
  QLineEdit* text() { return text_; }
  QPushButton* cancelButton() { return cancel_; }

 private:
  QLineEdit* text_;
  QProgressBar* bar_;
  QPushButton* cancel_;
};

// Makes the dialogs and shows their windows. Lives on the user-interface
// thread; the dialogs it makes may outlive it (their calls then do nothing)
// and it closes the windows still open when it goes.
class ProgressDialogs final : public QObject {
 public:
  ProgressDialogs();
  ~ProgressDialogs() override;
  ProgressDialogs(const ProgressDialogs&) = delete;
  ProgressDialogs& operator=(const ProgressDialogs&) = delete;

  // A new, closed dialog; safe from any thread.
  std::unique_ptr<IProgressDialog> Make();
  // Make as the connector's factory (AppOptions::progressDialogs).
  UIConnecter::DialogFactory Factory();
  // The windows on screen now (user-interface thread).
  QList<ProgressWindow*> Windows() const;

 private:
  friend class QtProgressDialog;
  ProgressWindow* OpenWindow();

  std::shared_ptr<UiMessageTarget> tasks_;
  QList<QPointer<ProgressWindow>> windows_;
};

}  // namespace orv
