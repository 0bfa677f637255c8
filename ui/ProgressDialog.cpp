#include "ui/ProgressDialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>

#include "ui/Prompts.h"
#include "ui/StringTable.h"

namespace orv {

namespace {
constexpr int kFullPercent = 100;
}  // namespace

ProgressWindow::ProgressWindow()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint),
      text_(new QLineEdit(Text(IDS_DOWNLOADING_ATTACHMENT), this)),
      bar_(new QProgressBar(this)),
      cancel_(new QPushButton(Text(IDS_KEY_CANCEL), this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Text(IDS_PROGRESS_CAPTION));
  text_->setReadOnly(true);
  text_->setFrame(false);
  bar_->setRange(0, kFullPercent);
  QObject::connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  auto* keys = new QHBoxLayout;
  keys->addStretch(1);
  keys->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(bar_);
  layout->addLayout(keys);
  setFixedWidth(kWidth);
}

// One dialog as the connector sees it. The window and the flags below it
// are touched on the user-interface thread only; `open_` is what the
// engine's threads read.
class QtProgressDialog final : public IProgressDialog {
 public:
  QtProgressDialog(std::shared_ptr<UiMessageTarget> tasks, ProgressDialogs* host)
      : tasks_(std::move(tasks)), host_(host) {}
  ~QtProgressDialog() override { Close(); }

  void Open(int percent) override {
    if (open_->exchange(true)) return;
    tasks_->RunOnUiThread([host = host_, ui = ui_, open = open_, percent] {
      if (!open->load()) return;  // closed before it showed
      ProgressWindow* window = host->OpenWindow();
      ui->window = window;
      window->bar()->setValue(std::clamp(percent, 0, kFullPercent));
      // The user's cancel (the key, Esc, the window's close button) ends
      // the dialog; the download goes on without it.
      QObject::connect(window, &QDialog::rejected, window, [open] { open->store(false); });
      window->show();
    });
  }

  // The bar never moves back: a later call with a smaller value leaves it.
  void Advance(int percent) override {
    if (!open_->load()) return;
    tasks_->RunOnUiThread([ui = ui_, percent] {
      if (ui->window.isNull()) return;
      QProgressBar* bar = ui->window->bar();
      bar->setValue(std::max(bar->value(), std::clamp(percent, 0, kFullPercent)));
    });
  }

  // The box stands over the dialog, which stays until the box is answered
  // even when Close comes meanwhile.
  void ShowNetworkError() override {
    if (!open_->load()) return;
    tasks_->RunOnUiThread([ui = ui_] {
      if (ui->window.isNull()) return;
      ui->errorShown = true;
      Notice(ui->window, Text(IDS_DOWNLOAD_NETWORK_ERROR), [ui] {
        ui->errorShown = false;
        if (ui->closing && !ui->window.isNull()) ui->window->close();
      });
    });
  }

  void Close() override {
    if (!open_->exchange(false)) return;
    tasks_->RunOnUiThread([ui = ui_] {
      ui->closing = true;
      if (!ui->errorShown && !ui->window.isNull()) ui->window->close();
    });
  }

  bool IsOpen() const override { return open_->load(); }

 private:
  struct UiSide {
    QPointer<ProgressWindow> window;
    bool errorShown = false;
    bool closing = false;
  };

  std::shared_ptr<UiMessageTarget> tasks_;
  ProgressDialogs* host_;  // alive whenever a task of tasks_ runs
  std::shared_ptr<std::atomic<bool>> open_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<UiSide> ui_ = std::make_shared<UiSide>();
};

ProgressDialogs::ProgressDialogs() : tasks_(std::make_shared<UiMessageTarget>(this, nullptr)) {}

ProgressDialogs::~ProgressDialogs() {
  tasks_->Close();
  for (const QPointer<ProgressWindow>& window : windows_) delete window.data();
}

std::unique_ptr<IProgressDialog> ProgressDialogs::Make() {
  return std::make_unique<QtProgressDialog>(tasks_, this);
}

// The factory keeps the target, not the host: a dialog made after the host
// went does nothing.
UIConnecter::DialogFactory ProgressDialogs::Factory() {
  return [tasks = tasks_, host = this]() -> std::unique_ptr<IProgressDialog> {
    return std::make_unique<QtProgressDialog>(tasks, host);
  };
}

ProgressWindow* ProgressDialogs::OpenWindow() {
  windows_.removeAll(nullptr);
  auto* window = new ProgressWindow;
  windows_.append(window);
  return window;
}

QList<ProgressWindow*> ProgressDialogs::Windows() const {
  QList<ProgressWindow*> shown;
  for (const QPointer<ProgressWindow>& window : windows_) {
    if (!window.isNull() && window->isVisible()) shown.append(window.data());
  }
  return shown;
}

}  // namespace orv
