#include "ui/UISyncConfig.h"

#include "app/SyncSettingsEditing.h"
#include "ui/Commands.h"
#include "ui/FormRows.h"
#include "ui/Prompts.h"

namespace orv {
namespace {

constexpr int kFieldX = 92;
constexpr int kFieldWidth = 140;
constexpr StringId kDayNames[] = {IDS_DAY_SUNDAY,    IDS_DAY_MONDAY,   IDS_DAY_TUESDAY,
                                  IDS_DAY_WEDNESDAY, IDS_DAY_THURSDAY, IDS_DAY_FRIDAY,
                                  IDS_DAY_SATURDAY};
const char* const kDayFields[] = {"sunday",   "monday", "tuesday", "wednesday",
                                  "thursday", "friday", "saturday"};

QTime TimeOf(std::int32_t minutes) { return QTime(minutes / 60 % 24, minutes % 60); }
std::int32_t MinutesOf(const QTime& time) { return time.hour() * 60 + time.minute(); }

}  // namespace

UISyncConfig::UISyncConfig(const ScreenContext& context, Mode mode)
    : Screen(context, kCmdOk, kCmdCancel), mode_(mode) {
  softKeys().SetLeft(Text(IDS_KEY_CANCEL), kCmdCancel);
  softKeys().SetRight(Text(IDS_KEY_OK), kCmdOk);
  if (mode_ == Mode::kSyncSettings) {
    BuildSyncSettings();
  } else {
    BuildWorkingTime();
  }
}

void UISyncConfig::BuildSyncSettings() {
  QWidget* body = &this->body();
  form::AddHeading(body, IDS_SYNC_HEADING);
  int y = form::kFirstRow;
  form::AddLabel(body, IDS_SYNC_DOWNLOAD, form::kLabelX, y, kFieldX - form::kLabelX);
  download_ =
      form::AddChoices(body, "download",
                       {{IDS_DOWNLOAD_HEADERS, 1}, {IDS_DOWNLOAD_BODY, 2}, {IDS_DOWNLOAD_WHOLE, 3}},
                       kFieldX, y, kFieldWidth);
  form::AddLabel(body, IDS_SYNC_CLEAN_TIME, form::kLabelX, y += form::kRowStep,
                 kFieldX - form::kLabelX);
  cleanTime_ = form::AddChoices(body, "cleanTime",
                                {{IDS_CLEAN_DAY, 1},
                                 {IDS_CLEAN_THREE_DAYS, 2},
                                 {IDS_CLEAN_WEEK, 3},
                                 {IDS_CLEAN_MONTH, 4},
                                 {IDS_CLEAN_KEEP, 5}},
                                kFieldX, y, kFieldWidth);
  form::AddLabel(body, IDS_SYNC_VALID_TIME, form::kLabelX, y += form::kRowStep,
                 kFieldX - form::kLabelX);
  validTime_ = form::AddChoices(
      body, "validTime",
      {{IDS_VALID_DAY, 1}, {IDS_VALID_THREE_DAYS, 2}, {IDS_VALID_WEEK, 3}, {IDS_VALID_ALL, 4}},
      kFieldX, y, kFieldWidth);
  saveSent_ = form::AddCheckBox(body, "saveSent", IDS_SYNC_SAVE_SENT, form::kLabelX,
                                y += form::kRowStep + 6, 224);
  selectAccount_ = form::AddCheckBox(body, "selectAccount", IDS_SYNC_SELECT_ACCOUNT, form::kLabelX,
                                     y += form::kRowStep, 224);
}

void UISyncConfig::BuildWorkingTime() {
  QWidget* body = &this->body();
  form::AddHeading(body, IDS_TIME_HEADING);
  int y = form::kFirstRow;
  form::AddLabel(body, IDS_TIME_DAYS, form::kLabelX, y, 224);
  y += form::kRowStep - 4;
  for (int day = 0; day < 7; ++day) {
    // Sunday to Wednesday on the first row, Thursday to Saturday below.
    const int column = day < 4 ? day : day - 4;
    days_[day] = form::AddCheckBox(body, kDayFields[day], kDayNames[day], 16 + column * 54,
                                   day < 4 ? y : y + form::kRowStep - 4, 52);
  }
  y += 2 * form::kRowStep;
  form::AddLabel(body, IDS_TIME_HOURS, form::kLabelX, y, 224);
  y += form::kRowStep - 4;
  allDay_ = new QRadioButton(Text(IDS_TIME_ALL_DAY), body);
  allDay_->setObjectName("allDay");
  allDay_->setGeometry(16, y, 96, form::kRowHeight);
  custom_ = new QRadioButton(Text(IDS_TIME_CUSTOM), body);
  custom_->setObjectName("custom");
  custom_->setGeometry(120, y, 96, form::kRowHeight);
  auto* group = new QButtonGroup(body);
  group->addButton(allDay_);
  group->addButton(custom_);
  connect(allDay_, &QRadioButton::toggled, this, [this] { UpdatePickers(); });
  const auto addPicker = [&](StringId label, const char* name, int x) {
    form::AddLabel(body, label, x, y, 40);
    auto* picker = new QTimeEdit(body);
    picker->setObjectName(name);
    picker->setDisplayFormat("HH':'mm");
    picker->setGeometry(x + 40, y, 68, form::kRowHeight);
    return picker;
  };
  y += form::kRowStep;
  start_ = addPicker(IDS_TIME_START, "start", form::kLabelX);
  end_ = addPicker(IDS_TIME_END, "end", 124);
}

void UISyncConfig::Initialize() {
  Screen::Initialize();
  const SyncConfig sync = settings().Lock()->sync;
  if (mode_ == Mode::kSyncSettings) {
    PresetSyncSettings(sync);
  } else {
    PresetWorkingTime(sync);
  }
}

void UISyncConfig::PresetSyncSettings(const SyncConfig& sync) {
  static_cast<void>(form::Choose(download_, sync.download));  // a value out of range: the first
  static_cast<void>(form::Choose(cleanTime_, sync.cleanTime));
  static_cast<void>(form::Choose(validTime_, sync.validTime));
  saveSent_->setChecked(sync.saveSent);
  selectAccount_->setChecked(sync.chooseAccountWhenSending);
}

void UISyncConfig::PresetWorkingTime(const SyncConfig& sync) {
  for (int day = 0; day < 7; ++day) {
    days_[day]->setChecked((sync.workingDays & WorkingDayBit(day)) != 0);
  }
  (sync.allDay != 0 ? allDay_ : custom_)->setChecked(true);
  start_->setTime(TimeOf(sync.startTime));
  end_->setTime(TimeOf(sync.endTime));
  UpdatePickers();
}

void UISyncConfig::UpdatePickers() {
  start_->setEnabled(custom_->isChecked());
  end_->setEnabled(custom_->isChecked());
}

void UISyncConfig::OnCommand(int command) {
  if (command == kCmdCancel) {
    CloseScreen();
  } else if (command == kCmdOk) {
    if (mode_ == Mode::kSyncSettings) {
      ConfirmSyncSettings();
    } else {
      ConfirmWorkingTime();
    }
  }
}

void UISyncConfig::ConfirmSyncSettings() {
  const SyncConfig stored = settings().Lock()->sync;
  SyncConfig edited = stored;
  edited.download = form::ChosenValue(download_);
  edited.cleanTime = form::ChosenValue(cleanTime_);
  edited.validTime = form::ChosenValue(validTime_);
  edited.saveSent = saveSent_->isChecked();
  edited.chooseAccountWhenSending = selectAccount_->isChecked();
  switch (CompareSyncSettings(stored, edited)) {
    case SyncEdit::kNothing:
      CloseScreen();
      return;
    case SyncEdit::kLocal:
      // A file that cannot be written is logged by its save; the record
      // keeps the change, as the screen closes without a message.
      static_cast<void>(StoreSyncSettings(settings(), context().programDirectory, edited));
      CloseScreen();
      return;
    case SyncEdit::kService:
      PostUpdate(edited);
      return;
  }
}

void UISyncConfig::ConfirmWorkingTime() {
  const SyncConfig stored = settings().Lock()->sync;
  SyncConfig edited = stored;
  edited.allDay = allDay_->isChecked() ? 1 : 0;
  edited.workingDays = 0;
  for (int day = 0; day < 7; ++day) {
    if (days_[day]->isChecked()) edited.workingDays |= WorkingDayBit(day);
  }
  // Both times are read also when the whole day is chosen.
  edited.startTime = MinutesOf(start_->time());
  edited.endTime = MinutesOf(end_->time());
  if (!WorkingHoursDiffer(edited)) {
    Notice(this, Text(IDS_TIME_START_IS_END));
    return;
  }
  if (CompareWorkingTime(stored, edited) == SyncEdit::kNothing) {
    CloseScreen();
    return;
  }
  PostUpdate(edited);
}

void UISyncConfig::PostUpdate(const SyncConfig& edited) {
  waitDialog().Start(Text(IDS_WAIT_CHANGE_CONFIG));
  PostPending(SyncSettingsUpdate(edited, window()));
}

void UISyncConfig::OnRequestDone(Result code, MessageParam) {
  TellOutcome(code, IDS_CHANGE_DONE, IDS_CHANGE_FAILED);
}

}  // namespace orv
