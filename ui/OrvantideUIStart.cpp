// The main window's start-up, login result and restore from the tray.
#include "app/Profile.h"
#include "base/Log.h"
#include "config/SettingsChange.h"
#include "events/Events.h"
#include "events/Report.h"
#include "platform/Clock.h"
#include "ui/Commands.h"
#include "ui/OrvantideUI.h"
#include "ui/Prompts.h"
#include "ui/StringTable.h"
#include "ui/UILogin.h"
#include "ui/UIRegister.h"

namespace orv {

void OrvantideUI::Start(bool hasCommandLine) {
  tray_.Add();
  PostToSelf(UM_STARTUP);
  std::int32_t activeStatus = 0;
  {
    auto s = settings_.Lock();
    activeStatus = s->activeStatus;
  }
  if (!hasCommandLine || activeStatus == 0) {
    ShowWindow();
    return;
  }
  // Status 1 alone sets the flag that makes LoginResult hide the window again after a successful
  // login. With another non-zero status the window is hidden here just the same, but the flag
  // stays clear.
  if (activeStatus == 1) startedHidden_ = true;
  HideWindow();
}

void OrvantideUI::Startup() {
  bool forcedUpgradePending = false;
  {
    auto s = settings_.Lock();
    forcedUpgradePending = s->forcedUpgradePending;
  }
  if (!forcedUpgradePending) {
    ContinueStartup();
    return;
  }
  logText(TextUtf8(IDS_LOG_FORCED_UPGRADE));
  Confirm(this, Text(IDS_FORCED_UPGRADE), [this](bool ok) {
    if (!ok) {
      // The program ends either way; a failed save is logged.
      static_cast<void>(ChangeSettings(settings_, programDirectory_,
                                       [](SettingsEdit& s) { s.Save({SettingsFile::kLocal}); }));
      Exit();
      return;
    }
    // As the menu's version check does, without its busy indicator.
    ProfileRecord profile;
    {
      auto s = settings_.Lock();
      s->lastProfileTime = Clock().UtcNow();
      profile = ProfileOf(*s);
    }
    dispatcher_->Post(std::make_unique<EventProfile>(std::move(profile)));
    ContinueStartup();
  });
}

// Works on copies taken under the settings lock, which is released before a page opens or an event
// is posted. Only the automatic login creates the status line here; after the login page,
// ScreenReturned decides.
void OrvantideUI::ContinueStartup() {
  logo_->Initialize();
  bool registered = false;
  bool autoLogin = false;
  UserRecord user;
  {
    auto s = settings_.Lock();
    registered = s->registrationStatus;
    autoLogin = s->system.autoLogin;
    user = s->user;
  }
  if (registered && autoLogin) {
    // A window started hidden stays hidden: no logo then.
    if (!IsWindowHidden()) logo_->ShowLogo(true);
    CreateStatusLine();
    dispatcher_->Post(std::make_unique<EventLogin>(std::move(user)));
  } else if (registered) {
    ShowLogin();
  } else {
    logo_->ShowLogo(false);
  }
}

void OrvantideUI::ShowLogin() {
  CloseOpenScreens();
  OpenScreen(new UILogin(MakeContext()), [this] { ScreenReturned(); });
}

void OrvantideUI::ShowRegister() {
  CloseOpenScreens();
  OpenScreen(new UIRegister(MakeContext()), [this] { ScreenReturned(); });
}

// Exit sets exiting_ before it closes the open screens, so a screen that returns because of the
// exit cannot create the status line and start its timer again.
void OrvantideUI::ScreenReturned() {
  if (exiting_) return;
  bool active = false;
  {
    auto s = settings_.Lock();
    active = s->activeStatus != 0 && s->registrationStatus;
  }
  if (active) CreateStatusLine();
}

void OrvantideUI::LoginResult(Result code) {
  logo_->CloseLogo();
  // Compared as signed numbers: the transport's codes are negative.
  if (code < E_WRONG_RESPONSE) return;
  StringId message;
  // This range test takes every code from E_WRONG_RESPONSE up to and including E_RECV_TIMEOUT as a
  // network error; smaller codes have already returned with only the logo closed.
  if (code <= E_RECV_TIMEOUT) {
    loginNetworkError_ = true;
    message = IDS_NETWORK_ERROR;
  } else if (code == S_OK) {
    if (startedHidden_) {
      HideWindow();
      startedHidden_ = false;
    }
    OfferErrorReport(0, nullptr);
    SetFirstLoginResultHandled(true);
    return;
  } else if (code == E_UNKNOWN_USER) {
    message = IDS_UNKNOWN_USER;
  } else if (code == E_WRONG_PASSWORD) {
    message = IDS_WRONG_PASSWORD;
  } else if (code == E_USER_STATE || code == E_ACCOUNT_STATE) {
    message = IDS_ACCOUNT_STATE_ERROR;
  } else {
    // A code without a message of its own ends here: no notice, and the login page does not open.
    return;
  }
  Notice(this, Text(message), [this] { ShowLogin(); });
}

void OrvantideUI::Restore() {
  CloseOpenScreens();
  hiddenByUser_ = false;
  ShowWindow();
  PostToSelf(UM_RESTORE);
}

// Asks for a page only when one is needed: a registered client with autoLogin off and loggedIn
// false gets the login page, while one with either of them true just keeps the restored window.
void OrvantideUI::RestoreStartup() {
  bool registered = false;
  bool autoLogin = false;
  bool loggedIn = false;
  {
    auto s = settings_.Lock();
    registered = s->registrationStatus;
    autoLogin = s->system.autoLogin;
    loggedIn = s->loggedIn;
  }
  if (!registered) {
    PostToSelf(UM_STARTUP);
  } else if (!autoLogin && !loggedIn) {
    PostToSelf(UM_SHOW_LOGIN);
  }
}

}  // namespace orv
