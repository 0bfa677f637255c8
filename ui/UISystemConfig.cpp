#include "ui/UISystemConfig.h"

#include <QButtonGroup>

#include "app/SystemSettingsEditing.h"
#include "ui/Commands.h"
#include "ui/FormRows.h"

namespace orv {
namespace {

constexpr int kFieldX = 92;
constexpr int kFieldWidth = 140;

}  // namespace

UISystemConfig::UISystemConfig(const ScreenContext& context)
    : Screen(context, kCmdOk, kCmdCancel), menu_(new QMenu(this)) {
  QWidget* body = &this->body();
  form::AddHeading(body, IDS_SYSTEM_HEADING);
  int y = form::kFirstRow - 4;
  const int labelWidth = kFieldX - form::kLabelX;
  form::AddLabel(body, IDS_SYSTEM_ALERT, form::kLabelX, y, labelWidth);
  alert_ = form::AddChoices(
      body, "alert",
      {{IDS_ALERT_RING, 0}, {IDS_ALERT_VIBRATE, 1}, {IDS_ALERT_BOTH, 2}, {IDS_ALERT_SILENT, 3}},
      kFieldX, y, kFieldWidth);
  customRing_ = form::AddCheckBox(body, "customRing", IDS_SYSTEM_CUSTOM_RING, form::kLabelX,
                                  y += form::kRowStep - 2, 224);
  ringFile_ = new QLineEdit(body);
  ringFile_->setObjectName("ringFile");
  ringFile_->setMaxLength(static_cast<int>(kRingFileLimit));
  // Only the picker fills it, so it holds nothing but a sound file.
  ringFile_->setReadOnly(true);
  ringFile_->setGeometry(form::kLabelX, y += form::kRowStep - 4, 168, form::kRowHeight);
  browse_ = new QPushButton(Text(IDS_SYSTEM_BROWSE), body);
  browse_->setObjectName("browse");
  browse_->setGeometry(180, y, 52, form::kRowHeight);
  connect(browse_, &QPushButton::clicked, this, [this] { Browse(); });
  form::AddLabel(body, IDS_SYSTEM_NETWORK, form::kLabelX, y += form::kRowStep - 2, labelWidth);
  cmnet_ = new QRadioButton(Text(IDS_NETWORK_CMNET), body);
  cmnet_->setObjectName("cmnet");
  cmnet_->setGeometry(kFieldX, y, 70, form::kRowHeight);
  cmwap_ = new QRadioButton(Text(IDS_NETWORK_CMWAP), body);
  cmwap_->setObjectName("cmwap");
  cmwap_->setGeometry(kFieldX + 72, y, 70, form::kRowHeight);
  auto* network = new QButtonGroup(body);
  network->addButton(cmnet_);
  network->addButton(cmwap_);
  y += form::kRowStep - 4;
  autostart_ = form::AddCheckBox(body, "autostart", IDS_SYSTEM_AUTOSTART, form::kLabelX, y, 110);
  autoLogin_ = form::AddCheckBox(body, "autoLogin", IDS_AUTO_LOGIN, 124, y, 108);
  y += form::kRowStep - 4;
  powerLimit_ = form::AddCheckBox(body, "powerLimit", IDS_SYSTEM_POWER_LIMIT, form::kLabelX, y, 84);
  form::AddLabel(body, IDS_SYSTEM_POWER_PERCENT, 96, y, 64);
  powerPercent_ = form::AddChoices(body, "powerPercent", {}, 162, y, 70);
  for (int percent = 10; percent <= 50; percent += 10) {
    powerPercent_->addItem(QString("%1%").arg(percent), percent);
  }
  connect(powerLimit_, &QCheckBox::toggled, powerPercent_, &QComboBox::setEnabled);
  form::AddLabel(body, IDS_SYSTEM_FREQUENCY, form::kLabelX, y += form::kRowStep - 2, labelWidth);
  frequency_ = form::AddChoices(body, "frequency",
                                {{IDS_FREQUENCY_PUSH, kPushFrequency},
                                 {IDS_FREQUENCY_10, 10},
                                 {IDS_FREQUENCY_30, 30},
                                 {IDS_FREQUENCY_60, 60},
                                 {IDS_FREQUENCY_120, 120}},
                                kFieldX, y, kFieldWidth);
  menu_->addAction(Text(IDS_KEY_CANCEL), this, [this] { PressCommand(kCmdCancel); });
  menu_->addAction(Text(IDS_MENU_SYSTEM_RESET), this, [this] { PressCommand(kCmdReset); });
  softKeys().SetLeft(Text(IDS_KEY_OK), kCmdOk);
  softKeys().SetRightMenu(Text(IDS_KEY_MENU), menu_);
}

void UISystemConfig::Initialize() {
  Screen::Initialize();
  const SystemConfig system = settings().Lock()->system;
  static_cast<void>(form::Choose(alert_, system.alertType));  // out of range: the first entry
  customRing_->setChecked(system.customRing);
  ringFile_->setText(QString::fromUtf8(system.ringFile));
  (system.connectType == 1 ? cmwap_ : cmnet_)->setChecked(true);
  autostart_->setChecked(system.autostart);
  autoLogin_->setChecked(system.autoLogin);
  powerLimit_->setChecked(system.powerLimit);
  powerPercent_->setEnabled(system.powerLimit);
  static_cast<void>(form::Choose(powerPercent_, system.powerPercent));
  static_cast<void>(form::Choose(frequency_, ShownReceiveFrequency(system.noopInterval)));
}

// The picker is a page-modal dialog of Qt's own (the same on every
// desktop, and driven by the tests), starting in the root folder.
void UISystemConfig::Browse() {
  if (picker_) return;
  picker_ = new QFileDialog(this, QString(), "/", Text(IDS_SYSTEM_SOUND_FILTER));
  picker_->setOption(QFileDialog::DontUseNativeDialog);
  picker_->setFileMode(QFileDialog::ExistingFile);
  picker_->setAttribute(Qt::WA_DeleteOnClose);
  connect(picker_, &QFileDialog::fileSelected, this, [this](const QString& path) {
    // A path the field cannot hold whole is not taken.
    if (IsSoundFilePath(path.toUtf8().toStdString())) ringFile_->setText(path);
  });
  picker_->open();
}

void UISystemConfig::OnCommand(int command) {
  if (command == kCmdOk) {
    Confirm();
  } else if (command == kCmdCancel) {
    CloseScreen();
  } else if (command == kCmdReset) {
    // The main window asks before it resets.
    mainWindow().Command(kCmdReset);
    CloseScreen();
  }
}

void UISystemConfig::Confirm() {
  SystemConfig edited;
  edited.alertType = form::ChosenValue(alert_);
  edited.connectType = cmwap_->isChecked() ? 1 : 0;
  edited.noopInterval = form::ChosenValue(frequency_);
  edited.powerLimit = powerLimit_->isChecked();
  edited.powerPercent = form::ChosenValue(powerPercent_);
  edited.customRing = customRing_->isChecked();
  edited.autoLogin = autoLogin_->isChecked();
  edited.autostart = autostart_->isChecked();
  edited.ringFile = ringFile_->text().toUtf8().toStdString();
  // No message either way: a file that cannot be written is logged by its
  // save, as the screen closes.
  const SystemEditOutcome outcome =
      StoreSystemSettings(settings(), context().programDirectory, edited, StartupProgram{});
  mainWindow().SwitchReception(outcome.reception);
  CloseScreen();
}

}  // namespace orv
