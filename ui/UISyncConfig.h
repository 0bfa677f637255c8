// The sync settings screen (download, old and new mail, saving
// sent mail, choosing the sending account) and the working-time screen
// (the days, all day or from a start to an end). What a
// confirmed edit does is app/SyncSettingsEditing: nothing, a local save, or
// the update that the service must accept before the screen closes.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTimeEdit>
#include <array>

#include "config/Settings.h"
#include "ui/Screen.h"

namespace orv {

class UISyncConfig final : public Screen {
 public:
  enum class Mode { kSyncSettings, kWorkingTime };

  UISyncConfig(const ScreenContext& context, Mode mode);

  void Initialize() override;
  Mode mode() const { return mode_; }

 protected:
  void OnCommand(int command) override;
  void OnRequestDone(Result code, MessageParam lParam) override;

 private:
  void BuildSyncSettings();
  void BuildWorkingTime();
  void PresetSyncSettings(const SyncConfig& sync);
  void PresetWorkingTime(const SyncConfig& sync);
  void ConfirmSyncSettings();
  void ConfirmWorkingTime();
  void PostUpdate(const SyncConfig& edited);
  void UpdatePickers();

  const Mode mode_;
  // The sync settings screen's fields.
  QComboBox* download_ = nullptr;
  QComboBox* cleanTime_ = nullptr;
  QComboBox* validTime_ = nullptr;
  QCheckBox* saveSent_ = nullptr;
  QCheckBox* selectAccount_ = nullptr;
  // The working-time screen's fields, the days from Sunday.
  std::array<QCheckBox*, 7> days_{};
  QRadioButton* allDay_ = nullptr;
  QRadioButton* custom_ = nullptr;
  QTimeEdit* start_ = nullptr;
  QTimeEdit* end_ = nullptr;
};

}  // namespace orv
