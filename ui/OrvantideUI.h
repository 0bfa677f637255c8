// The main window: the handset-shaped window with its soft keys Hide window
// and Menu, the status line and the tray icon, the start-up and login
// sequence, the exit and reset procedures, the main window's own busy
// indicator, and the target of every message that no screen waits for. It
// is registered under the window class "Orvantide4th".
#pragma once

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/IApplication.h"
#include "events/IEvent.h"
#include "platform/MessageRegistry.h"
#include "sms/ISmsTransport.h"
#include "ui/EventDispatcher.h"
#include "ui/IMainWindow.h"
#include "ui/LogoInterface.h"
#include "ui/Screen.h"
#include "ui/SoftKeyBar.h"
#include "ui/TrayIcon.h"
#include "ui/UiMessageTarget.h"
#include "ui/UiTimers.h"
#include "ui/WaitDialog.h"

namespace orv {

// What the main window is built from; everything is borrowed.
struct MainWindowParts {
  IApplication* app;
  ISmsTransport* sms;
  IUiTimers* timers;
  // Whether the desktop has a system tray; without one, hiding minimizes.
  bool trayAvailable = true;
  // Opens a local file (the help) in the desktop's viewer; the program
  // gives OpenLocalFile (ui/LocalFile.h).
  std::function<bool(const std::string& path)> openFile;
  // Runs once the exit is complete (the application's Shutdown has run).
  std::function<void()> exited;
};

class OrvantideUI final : public QWidget, public IMainWindow {
 public:
  // What the main window's busy indicator waits for.
  enum class Operation { kNone, kUserVerification, kVersionCheck, kNewMailCheck };

  static constexpr int kStatusIntervalMs = 3000;
  static constexpr int kBatteryAlertMs = 10000;
  static constexpr int kVerificationDelayMs = 2000;

  explicit OrvantideUI(MainWindowParts parts);
  ~OrvantideUI() override;
  OrvantideUI(const OrvantideUI&) = delete;
  OrvantideUI& operator=(const OrvantideUI&) = delete;

  // Shows the window, or keeps it hidden when started with a command line
  // (shown only while the account is not active), and starts up.
  void Start(bool hasCommandLine);

  void Command(int command) override;
  void CloseMainWindow() override;
  bool TakeLoginNetworkError() override;
  void NoteRegistrationFinished() override;
  bool TakeRegistrationFinished() override;
  void OfferErrorReport(WindowHandle window, std::function<void()> then) override;
  void SwitchReception(ReceptionSwitch reception) override;

  WindowHandle window() const { return window_; }
  QMenu* menu() { return menu_; }
  SoftKeyBar& softKeys() { return *keys_; }
  LogoInterface& logo() { return *logo_; }
  WaitDialog& waitDialog() { return *wait_; }
  // The most recently opened screen that is still open, or null.
  Screen* TopScreen();
  QLabel* statusLine() { return statusText_; }
  const TrayIcon& tray() const { return tray_; }
  Operation operation() const { return operation_; }
  std::uint32_t lastState() const { return lastState_; }
  bool exiting() const { return exiting_; }
  bool exitDone() const { return exitDone_; }
  bool hiddenByUser() const { return hiddenByUser_; }
  bool registrationJustFinished() const { return registrationFinished_; }
  // Hidden, or minimized where there is no tray.
  bool IsWindowHidden() const;
  EventDispatcher& dispatcher() { return *dispatcher_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenu();
  void OnMessage(std::uint32_t message, MessageParam wParam, MessageParam lParam,
                 const std::shared_ptr<SentMessage>& reply);
  void PostToSelf(std::uint32_t message, MessageParam wParam = 0, MessageParam lParam = 0);
  // The commands and what each does (OrvantideUI.cpp).
  struct CommandRow;
  static const CommandRow kCommandTable[];
  void HideByUser();

  ScreenContext MakeContext();
  void OpenScreen(Screen* screen, std::function<void()> closed = nullptr);
  void CloseOpenScreens();
  void ShowWindow();
  void HideWindow();

  // Start-up, login, restore (OrvantideUIStart.cpp).
  void Startup();
  void ContinueStartup();
  void ShowLogin();
  void ShowRegister();
  void ScreenReturned();
  void LoginResult(Result code);
  void Restore();
  void RestoreStartup();

  // Status line and service entry (OrvantideUIStatus.cpp).
  void CreateStatusLine();
  void RefreshStatus();
  void RefreshServiceEntry();
  void StartService();
  void PauseService();

  // Commands of the main window (OrvantideUICommands.cpp).
  void CheckMail();
  void VerifyUser();
  void SmsHandedOver(Result result, const std::string& ticket);
  void PostVerification();
  void CheckUpgrade();
  void RequestDone(Result code, MessageParam count);
  void CancelMainEvent(std::function<void(bool refused)> done);
  void Help();
  void MailSent(Result code);
  void ChooseSendAccount(MessageParam record, std::shared_ptr<SentMessage> reply);

  // Upgrade questions (OrvantideUIUpgrade.cpp).
  void NewVersion(MessageParam answer, std::shared_ptr<SentMessage> reply);
  void ForcedUpgrade(MessageParam answer, std::shared_ptr<SentMessage> reply);

  // Exit, reset, low battery (OrvantideUIExit.cpp).
  void AskExit();
  void Exit();
  void ExitDone();
  void AskReset();
  void Reset();
  void LowBattery();
  void BatteryAlertExpired();

  MainWindowParts parts_;
  IApplication& app_;
  Settings& settings_;
  const std::string programDirectory_;
  std::unique_ptr<EventDispatcher> dispatcher_;
  std::shared_ptr<UiMessageTarget> target_;  // the registry's messages
  std::shared_ptr<UiMessageTarget> tasks_;   // results from the dispatcher
  WindowHandle window_ = 0;

  SoftKeyBar* keys_;
  QMenu* menu_;
  QAction* serviceEntry_ = nullptr;
  QLabel* statusCaption_ = nullptr;
  QLabel* statusText_ = nullptr;
  TrayIcon tray_;
  LogoInterface* logo_;
  WaitDialog* wait_;
  std::vector<QPointer<Screen>> openScreens_;

  std::unique_ptr<IUiTimer> statusTimer_;
  std::unique_ptr<IUiTimer> batteryTimer_;
  std::unique_ptr<IUiTimer> verificationTimer_;

  Operation operation_ = Operation::kNone;
  const IEvent* pending_ = nullptr;  // the main window's own event
  std::string ticket_;               // of the verification being sent
  std::uint32_t lastState_ = 0;
  bool statusCreated_ = false;
  bool hiddenByUser_ = false;
  bool startedHidden_ = false;
  bool loginNetworkError_ = false;
  bool registrationFinished_ = false;
  bool batteryAlert_ = false;
  bool exiting_ = false;
  bool exitDone_ = false;
};

}  // namespace orv
