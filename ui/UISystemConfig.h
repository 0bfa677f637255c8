// The system settings screen: alert, custom ring tone with a
// file picker limited to WAVE files, network, autostart, automatic login,
// power protection, receive frequency. OK stores them through
// app/SystemSettingsEditing (the start-up entry at the same moment, push or
// polling switched by the main window); the menu offers Cancel and the
// reset of the whole client.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "ui/Screen.h"

namespace orv {

class UISystemConfig final : public Screen {
 public:
  explicit UISystemConfig(const ScreenContext& context);

  void Initialize() override;
  // The open file picker, or null.
  QFileDialog* filePicker() const { return picker_; }
  QMenu* menu() const { return menu_; }

 protected:
  void OnCommand(int command) override;
  void OnRequestDone(Result, MessageParam) override {}  // it posts no event

 private:
  void Browse();
  void Confirm();

  QComboBox* alert_;
  QCheckBox* customRing_;
  QLineEdit* ringFile_;
  QPushButton* browse_;
  QRadioButton* cmnet_;
  QRadioButton* cmwap_;
  QCheckBox* autostart_;
  QCheckBox* autoLogin_;
  QCheckBox* powerLimit_;
  QComboBox* powerPercent_;
  QComboBox* frequency_;
  QMenu* menu_;
  QPointer<QFileDialog> picker_;
};

}  // namespace orv
