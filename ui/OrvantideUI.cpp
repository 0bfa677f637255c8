/*
 * Runs the main window. The constructor builds the soft keys, menu, timers and message targets;
 * after that, control arrives by two main paths. Soft keys and menu entries call Command, which
 * looks the number up in kCommandTable and either runs a member function or opens a screen.
 * Messages for the registered window handle reach OnMessage, which picks a procedure by message
 * number. Both paths do nothing once exiting_ is set. Opened screens stay in openScreens_ until
 * their close callback takes them off, and one-time flags carry a fact from one step to a later
 * one.
 */
#include "ui/OrvantideUI.h"

#include <QCloseEvent>
#include <QPainter>

#include "events/Events.h"
#include "events/Messages.h"
#include "ui/AboutScreen.h"
#include "ui/Commands.h"
#include "ui/Page.h"
#include "ui/Pictures.h"
#include "ui/Prompts.h"
#include "ui/StringTable.h"
#include "ui/Theme.h"
#include "ui/UIAccount.h"
#include "ui/UIChangePWD.h"
#include "ui/UIClientService.h"
#include "ui/UIFilter.h"
#include "ui/UINews.h"
#include "ui/UIPIM.h"
#include "ui/UIRSSSubscribe.h"
#include "ui/UIStatisitc.h"
#include "ui/UISyncConfig.h"
#include "ui/UISystemConfig.h"

namespace orv {

namespace {
constexpr QPoint kBackgroundAt{0, 40};
}  // namespace

// parts_ is declared first, so the later initializers read the member and not the parameter, which
// has been moved from by then. The app and timers pointers are dereferenced here and must not be
// null.
OrvantideUI::OrvantideUI(MainWindowParts parts)
    : parts_(std::move(parts)),
      app_(*parts_.app),
      settings_(app_.GetSettings()),
      programDirectory_(app_.GetProgramDirectory()),
      dispatcher_(std::make_unique<EventDispatcher>(app_.GetEventReporter())),
      keys_(new SoftKeyBar(this)),
      menu_(new QMenu(this)),
      tray_(parts_.trayAvailable,
            [this] { PostToSelf(UM_TRAY_NOTIFY, kTrayIconId, kTrayLeftButtonDown); }),
      logo_(new LogoInterface(
          this, [this] { ShowLogin(); }, [this] { ShowRegister(); })),
      wait_(new WaitDialog(this, *parts_.timers,
                           [this](std::function<void(bool)> done) { CancelMainEvent(done); })) {
  setWindowTitle(Text(IDS_PRODUCT_NAME));
  setWindowIcon(pictures::ProgramIcon());
  // The size has to be fixed before the soft key bar is placed, since the bar's geometry is
  // computed from width() and height().
  setFixedSize(theme::kWindowWidth, theme::kWindowHeight);
  keys_->setGeometry(0, height() - SoftKeyBar::kHeight, width(), SoftKeyBar::kHeight);
  keys_->SetLeft(Text(IDS_KEY_HIDE), kCmdHide);
  keys_->SetRightMenu(Text(IDS_KEY_MENU), menu_);
  keys_->onCommand = [this](int command) { Command(command); };
  BuildMenu();
  statusTimer_ = parts_.timers->Make([this] { RefreshStatus(); }, /*singleShot=*/false);
  batteryTimer_ = parts_.timers->Make([this] { BatteryAlertExpired(); }, /*singleShot=*/true);
  verificationTimer_ = parts_.timers->Make([this] { PostVerification(); }, /*singleShot=*/true);
  target_ = std::make_shared<UiMessageTarget>(
      this,
      [this](std::uint32_t message, MessageParam wParam, MessageParam lParam,
             std::shared_ptr<SentMessage> reply) { OnMessage(message, wParam, lParam, reply); });
  // Has no message handler and is not given to Register, so unlike target_ it does not feed
  // OnMessage.
  tasks_ = std::make_shared<UiMessageTarget>(this, nullptr);
  // Registered last, when the menu, the timers and the other members made above exist for
  // OnMessage to use. Until then window_ is 0.
  window_ = MessageRegistry::Instance().Register(kMainWindowClass, target_);
}

OrvantideUI::~OrvantideUI() {
  // The handle is withdrawn and both targets are closed before the dispatcher finishes its queue.
  // The dispatcher is reset by hand because members are destroyed in reverse order of declaration:
  // left to itself it would go after target_, tasks_ and the others declared below it, while
  // queued work could still use them.
  MessageRegistry::Instance().Unregister(window_);
  target_->Close();
  tasks_->Close();
  // Runs what is still queued (it may use this object's members), then
  // joins the thread.
  dispatcher_.reset();
}

void OrvantideUI::BuildMenu() {
  const auto run = [this](int command) { Command(command); };
  AddCommand(menu_, Text(IDS_MENU_MAILBOXES), kCmdMailboxes, run);
  menu_->addSeparator();
  QMenu* advanced = menu_->addMenu(Text(IDS_MENU_ADVANCED));
  AddCommand(advanced, Text(IDS_MENU_WORKING_TIME), kCmdWorkingTime, run);
  AddCommand(advanced, Text(IDS_MENU_SYSTEM_SETTINGS), kCmdSystemSettings, run);
  AddCommand(advanced, Text(IDS_MENU_FILTER_SETTINGS), kCmdFilterSettings, run);
  AddCommand(advanced, Text(IDS_MENU_SYNC_SETTINGS), kCmdSyncSettings, run);
  AddCommand(advanced, Text(IDS_MENU_CHANGE_PASSWORD), kCmdChangePassword, run);
  menu_->addSeparator();
  AddCommand(menu_, Text(IDS_MENU_NEWS_FLASH), kCmdNewsFlash, run);
  AddCommand(menu_, Text(IDS_MENU_CHECK_MAIL), kCmdCheckMail, run);
  AddCommand(menu_, Text(IDS_MENU_PERSONAL_INFO), kCmdPersonalInfo, run);
  AddCommand(menu_, Text(IDS_MENU_RSS), kCmdRss, run);
  // The service entry: its text and command follow the service (see
  // RefreshServiceEntry).
  serviceEntry_ = menu_->addAction(Text(IDS_MENU_START_SERVICE));
  serviceEntry_->setData(kCmdStartService);
  // The command number is read from the entry at each click instead of being captured, so changing
  // the entry's data is enough to change what it does, with no new connection.
  QObject::connect(serviceEntry_, &QAction::triggered, this,
                   [this] { Command(serviceEntry_->data().toInt()); });
  AddCommand(menu_, Text(IDS_MENU_STATISTICS), kCmdStatistics, run);
  QMenu* help = menu_->addMenu(Text(IDS_MENU_HELP));
  AddCommand(help, Text(IDS_MENU_VERIFY_USER), kCmdVerifyUser, run);
  AddCommand(help, Text(IDS_MENU_CUSTOMER_SERVICE), kCmdCustomerService, run);
  AddCommand(help, Text(IDS_MENU_CHECK_UPGRADE), kCmdCheckUpgrade, run);
  AddCommand(help, Text(IDS_MENU_HELP_INFO), kCmdHelpInfo, run);
  AddCommand(help, Text(IDS_MENU_ABOUT), kCmdAbout, run);
  menu_->addSeparator();
  AddCommand(menu_, Text(IDS_MENU_EXIT), kCmdExit, run);
}

void OrvantideUI::OnMessage(std::uint32_t message, MessageParam wParam, MessageParam lParam,
                            const std::shared_ptr<SentMessage>& reply) {
  if (exiting_) return;
  switch (message) {
    case UM_TRAY_NOTIFY:
      // Both values must match the pair that the tray callback in the constructor posts; other
      // tray notifications do nothing.
      if (wParam == kTrayIconId && lParam == kTrayLeftButtonDown) Restore();
      break;
    case UM_SHOW_LOGIN:
      ShowLogin();
      break;
    case UM_SHOW_REGISTER:
      ShowRegister();
      break;
    case UM_STARTUP:
      Startup();
      break;
    case UM_SERVICE_STATE:
      RefreshServiceEntry();
      break;
    case UM_RESET:
      // Answered first: the sender must not wait through a reset that ends
      // the program (and stops the sender's own thread).
      if (reply) reply->Complete(0);
      Reset();
      break;
    case UM_LOGIN_RESULT:
      LoginResult(static_cast<Result>(wParam));
      break;
    case UM_MAIL_SENT:
      MailSent(static_cast<Result>(wParam));
      break;
    case UM_LOW_BATTERY:
      LowBattery();
      break;
    case UM_RESTORE:
      RestoreStartup();
      break;
    case UM_CHOOSE_SEND_ACCOUNT:
      // The reply is handed over as a shared pointer by value, so the procedure can keep it and
      // answer after OnMessage has returned. The two upgrade messages below work the same way.
      ChooseSendAccount(lParam, reply);
      break;
    case UM_FORCED_UPGRADE:
      ForcedUpgrade(lParam, reply);
      break;
    case UM_NEW_VERSION:
      NewVersion(lParam, reply);
      break;
    case UM_REQUEST_DONE:
      RequestDone(static_cast<Result>(wParam), lParam);
      break;
    default:
      break;
  }
}

void OrvantideUI::PostToSelf(std::uint32_t message, MessageParam wParam, MessageParam lParam) {
  MessageRegistry::Instance().PostMessage(window_, message, wParam, lParam);
}

ScreenContext OrvantideUI::MakeContext() {
  return ScreenContext{this, dispatcher_.get(), &settings_, parts_.timers, this, programDirectory_};
}

void OrvantideUI::OpenScreen(Screen* screen, std::function<void()> closed) {
  // Listed before Show, so a close reported while Show is still running finds its entry to remove.
  openScreens_.push_back(screen);
  screen->Initialize();
  screen->Show([this, screen, closed = std::move(closed)] {
    // Entries whose screen has been deleted are swept out too. This comes before the caller's
    // callback, so a callback that opens another screen or asks for TopScreen sees an up-to-date
    // list.
    std::erase_if(openScreens_, [screen](const QPointer<Screen>& open) {
      return open.isNull() || open.data() == screen;
    });
    if (closed) closed();
  });
}

// Closing is immediate here, so the handset's pause after each close
// request has nothing to wait for.
void OrvantideUI::CloseOpenScreens() {
  // Closes from the newest screen back. The list is read afresh on each pass because closing a
  // screen changes it. The loop relies on CloseScreen taking effect at once: by the next pass the
  // screen is off the list or reports IsClosed, and then it is popped.
  while (!openScreens_.empty()) {
    // A copy, not a reference into the vector, because the close callback erases from that vector
    // during CloseScreen.
    QPointer<Screen> screen = openScreens_.back();
    if (screen.isNull() || screen->IsClosed()) {
      openScreens_.pop_back();
      continue;
    }
    screen->CloseScreen();  // its close callback takes it off the list
  }
}

Screen* OrvantideUI::TopScreen() {
  for (auto it = openScreens_.rbegin(); it != openScreens_.rend(); ++it) {
    // A deleted screen leaves a null entry until the next sweep, so the search goes on to the one
    // opened before it.
    if (!it->isNull()) return it->data();
  }
  return nullptr;
}

bool OrvantideUI::IsWindowHidden() const { return isHidden() || isMinimized(); }

void OrvantideUI::ShowWindow() {
  // Undoes both ways in which HideWindow hides, hide() and showMinimized(); the next two calls ask
  // for the front place and the focus.
  showNormal();
  raise();
  activateWindow();
}

void OrvantideUI::HideWindow() {
  if (parts_.trayAvailable) {
    hide();
  } else {
    showMinimized();  // without a tray a hidden window could not come back
  }
}

// What each command of the soft keys and the menu does: a procedure of the
// main window, or the screen it opens. A command not in the table (40193)
// does nothing.
struct OrvantideUI::CommandRow {
  int command;
  // Each row sets exactly one of run and open. Command tests only run, so a row with both null
  // would call a null function.
  void (OrvantideUI::*run)();
  // A plain function pointer, so the lambdas in the table cannot capture anything and take what
  // they need from the context.
  Screen* (*open)(const ScreenContext& context);
};

const OrvantideUI::CommandRow OrvantideUI::kCommandTable[] = {
    {kCmdHide, &OrvantideUI::HideByUser, nullptr},
    {kCmdExit, &OrvantideUI::AskExit, nullptr},
    {kCmdReset, &OrvantideUI::AskReset, nullptr},
    {kCmdCheckMail, &OrvantideUI::CheckMail, nullptr},
    {kCmdStartService, &OrvantideUI::StartService, nullptr},
    {kCmdPauseService, &OrvantideUI::PauseService, nullptr},
    {kCmdVerifyUser, &OrvantideUI::VerifyUser, nullptr},
    {kCmdCheckUpgrade, &OrvantideUI::CheckUpgrade, nullptr},
    {kCmdHelpInfo, &OrvantideUI::Help, nullptr},
    {kCmdAbout, nullptr, [](const ScreenContext& c) -> Screen* { return new AboutScreen(c); }},
    {kCmdMailboxes, nullptr, [](const ScreenContext& c) -> Screen* { return new UIAccount(c); }},
    {kCmdWorkingTime, nullptr,
     [](const ScreenContext& c) -> Screen* {
       return new UISyncConfig(c, UISyncConfig::Mode::kWorkingTime);
     }},
    {kCmdSystemSettings, nullptr,
     [](const ScreenContext& c) -> Screen* { return new UISystemConfig(c); }},
    {kCmdFilterSettings, nullptr,
     [](const ScreenContext& c) -> Screen* { return new UIFilter(c); }},
    {kCmdSyncSettings, nullptr,
     [](const ScreenContext& c) -> Screen* {
       return new UISyncConfig(c, UISyncConfig::Mode::kSyncSettings);
     }},
    {kCmdChangePassword, nullptr,
     [](const ScreenContext& c) -> Screen* { return new UIChangePWD(c); }},
    {kCmdNewsFlash, nullptr, [](const ScreenContext& c) -> Screen* { return new UINews(c); }},
    {kCmdPersonalInfo, nullptr, [](const ScreenContext& c) -> Screen* { return new UIPIM(c); }},
    {kCmdRss, nullptr, [](const ScreenContext& c) -> Screen* { return new UIRSSSubscribe(c); }},
    {kCmdStatistics, nullptr, [](const ScreenContext& c) -> Screen* { return new UIStatisitc(c); }},
    {kCmdCustomerService, nullptr,
     [](const ScreenContext& c) -> Screen* { return new UIClientService(c); }},
};

void OrvantideUI::Command(int command) {
  if (exiting_) return;
  for (const CommandRow& row : kCommandTable) {
    if (row.command != command) continue;
    // For example, kCmdHide has run set and calls HideByUser on this window, while kCmdAbout has a
    // null run, so its open creates an AboutScreen that OpenScreen lists and shows.
    if (row.run != nullptr) {
      (this->*row.run)();
    } else {
      OpenScreen(row.open(MakeContext()));
    }
    return;
  }
}

void OrvantideUI::HideByUser() {
  // Set here because HideWindow leaves the flag alone: a hide that the program decides on is not
  // recorded as the user's choice.
  hiddenByUser_ = true;
  HideWindow();
}

// Goes straight to Exit, past the question that kCmdExit leads to through AskExit.
void OrvantideUI::CloseMainWindow() { Exit(); }

bool OrvantideUI::TakeLoginNetworkError() {
  // The old value is saved before the flag is cleared, so one failure is reported to one caller;
  // further calls give false until the flag is set again.
  const bool was = loginNetworkError_;
  loginNetworkError_ = false;
  return was;
}

void OrvantideUI::NoteRegistrationFinished() { registrationFinished_ = true; }

bool OrvantideUI::TakeRegistrationFinished() {
  const bool was = registrationFinished_;
  registrationFinished_ = false;
  return was;
}

void OrvantideUI::OfferErrorReport(WindowHandle window, std::function<void()> then) {
  bool ask = false;
  {
    // The lock covers only this block. It must be released before the question is shown or `then`
    // runs, since either may lead to code that locks the settings, and the user may take any time
    // to answer.
    auto s = settings_.Lock();
    ask = s->lastRunFailed;
    // Cleared before asking, so a refusal also settles the matter and a later login does not ask
    // about the same run again.
    s->lastRunFailed = false;
  }
  if (!ask) {
    if (then) then();
    return;
  }
  Confirm(this, Text(IDS_OFFER_ERROR_REPORT), [this, window, then = std::move(then)](bool ok) {
    // Only a yes posts the report, but `then` runs after either answer, so the caller's sequence
    // goes on.
    if (ok) dispatcher_->Post(std::make_unique<EventErrorReport>(std::string(), 0, window));
    if (then) then();
  });
}

void OrvantideUI::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), theme::kPaper);
  const QPixmap background = pictures::Background();
  painter.drawPixmap(QRect(kBackgroundAt, background.size()), background);
  // Ended by hand because PaintCaption is given the same widget, and Qt allows only one active
  // painter on a widget at a time.
  painter.end();
  PaintCaption(this);
}

// The window's close button asks as Exit does; the window itself
// goes only when the exit is complete.
void OrvantideUI::closeEvent(QCloseEvent* event) {
  // Ignored in every case, since accepting would let Qt close the window at once; during an exit
  // the request is dropped without a second question.
  event->ignore();
  if (!exiting_) Command(kCmdExit);
}

}  // namespace orv
