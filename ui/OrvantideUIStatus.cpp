// The status line, the tray icon's look and the service entry of the menu.
#include <optional>

#include "base/Log.h"
#include "events/ServiceState.h"
#include "ui/Commands.h"
#include "ui/OrvantideUI.h"
#include "ui/Prompts.h"
#include "ui/StringTable.h"

namespace orv {

namespace {

// Tells RefreshStatus what to do with lastState_ when a row matches: kYes stores the bit and
// updates the service entry, kWithoutMenu stores it but leaves the entry, kNo keeps the earlier
// state.
enum class Record { kYes, kNo, kWithoutMenu };

struct StatusRow {
  std::uint32_t bit;
  std::optional<TrayLook> look;  // none: the icon stays as it is
  StringId text;
  Record record;
};

// The first row whose bit is set wins; a state without any leaves icon and
// text as they are.
constexpr StatusRow kStatusRows[] = {
    {ServiceState::kWorking, TrayLook::kNormal, IDS_STATUS_WORKING, Record::kYes},
    {ServiceState::kOutsideWorkingTime, TrayLook::kDimmed, IDS_STATUS_OUTSIDE_WORKING_TIME,
     Record::kYes},
    {ServiceState::kPausedByUser, TrayLook::kDimmed, IDS_STATUS_PAUSED, Record::kYes},
    {ServiceState::kNoActiveAccount, TrayLook::kError, IDS_STATUS_NOT_LOGGED_IN, Record::kYes},
    {ServiceState::kNetworkFailure, TrayLook::kError, IDS_STATUS_NETWORK_FAILURE, Record::kNo},
    {ServiceState::kAccountStatus2, std::nullopt, IDS_STATUS_NOT_LOGGED_IN, Record::kWithoutMenu},
};

}  // namespace

// Runs its body once, however many paths reach it. RefreshStatus uses statusText_ without a null
// check, so the labels must exist before the timer starts and the first refresh runs.
void OrvantideUI::CreateStatusLine() {
  if (statusCreated_) return;
  statusCreated_ = true;
  statusCaption_ = new QLabel(Text(IDS_STATUS_LABEL), this);
  statusCaption_->setGeometry(8, 235, 92, 20);
  statusText_ = new QLabel(this);
  statusText_->setObjectName("statusLine");
  statusText_->setGeometry(100, 235, 200, 20);
  for (QLabel* label : {statusCaption_, statusText_}) {
    label->setAutoFillBackground(true);
    label->show();
    label->lower();  // under the pages that cover the window
  }
  statusTimer_->Start(kStatusIntervalMs);
  RefreshStatus();
}

void OrvantideUI::RefreshStatus() {
  const std::uint32_t state = app_.GetServiceState();
  for (const StatusRow& row : kStatusRows) {
    if ((state & row.bit) == 0) continue;
    if (row.look) tray_.SetLook(*row.look);
    statusText_->setText(Text(row.text));
    // A network failure is shown but not stored. Going from working to failure and back,
    // lastState_ stays at kWorking throughout, so the service entry is not touched and still
    // offers the pause.
    if (row.record != Record::kNo && lastState_ != row.bit) {
      lastState_ = row.bit;
      if (row.record == Record::kYes) RefreshServiceEntry();
    }
    return;
  }
}

void OrvantideUI::RefreshServiceEntry() {
  const bool working = lastState_ == ServiceState::kWorking;
  serviceEntry_->setText(Text(working ? IDS_MENU_PAUSE_SERVICE : IDS_MENU_START_SERVICE));
  // The entry's data holds the command that belongs to its text, so the two must change together.
  // Before a state is recorded lastState_ is 0, which counts as not working and gives the start
  // command.
  serviceEntry_->setData(working ? kCmdPauseService : kCmdStartService);
}

void OrvantideUI::StartService() {
  dispatcher_->Run([this] { (void)app_.StartService(); });  // it logs a login that could not start
}

void OrvantideUI::SwitchReception(ReceptionSwitch reception) {
  if (reception == ReceptionSwitch::kNone) return;
  dispatcher_->Run([this, reception] {
    // A stop refused while an exchange runs leaves the service as it is;
    // the next tick's supervision follows the new frequency.
    static_cast<void>(orv::SwitchReception(app_, reception));
  });
}

void OrvantideUI::PauseService() {
  Confirm(this, Text(IDS_CONFIRM_PAUSE), [this](bool ok) {
    if (!ok) return;
    logText(TextUtf8(IDS_LOG_UI_STOPS_SERVICE));
    // StopService runs on the dispatcher, so its failure notice has to be handed back to the
    // user-interface thread through tasks_.
    dispatcher_->Run([this, tasks = tasks_] {
      if (app_.StopService(true) == S_OK) return;
      tasks->RunOnUiThread([this] { Notice(this, Text(IDS_PAUSE_BUSY)); });
    });
  });
}

}  // namespace orv
