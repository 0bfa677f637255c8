#include "ui/UILogin.h"

#include <QPointer>

#include "config/SettingsFiles.h"
#include "events/Events.h"
#include "events/Report.h"
#include "ui/Commands.h"
#include "ui/Prompts.h"

namespace orv {

UILogin::UILogin(const ScreenContext& context)
    : Screen(context, kCmdLogin, kCmdExit),
      form_(CredentialForm::Build(&body(), IDS_LOGIN_HEADING, /*withConfirmation=*/false,
                                  /*withAutoLogin=*/true)) {
  softKeys().SetLeft(Text(IDS_KEY_EXIT), kCmdExit);
  softKeys().SetRight(Text(IDS_KEY_LOGIN), kCmdLogin);
}

void UILogin::Initialize() {
  Screen::Initialize();
  userChanged_ = false;
  initialDownload_ = false;
  auto s = settings().Lock();
  form_.SetConnectType(s->system.connectType);
  // The stored name and password are filled in again after a network error, sparing the user from
  // retyping them.
  if (mainWindow().TakeLoginNetworkError()) {
    form_.userName->setText(QString::fromUtf8(s->user.userName));
    form_.password->setText(QString::fromUtf8(s->user.password));
  }
}

void UILogin::OnCommand(int command) {
  if (command == kCmdLogin) {
    LogIn();
  } else if (command == kCmdExit) {
    AskExit();
  }
}

void UILogin::LogIn() {
  const CredentialFault fault = form_.Check();
  if (fault != CredentialFault::kNone) {
    Notice(this, Text(FaultMessage(fault)));
    return;
  }
  const std::string name = Utf8(form_.userName);
  const std::string& dir = context().programDirectory;
  UserRecord user;
  {
    auto s = settings().Lock();
    s->system.connectType = form_.ConnectType();
    s->system.autoLogin = form_.autoLogin->isChecked();
    // A file that cannot be written is logged by its save; the login goes on.
    static_cast<void>(SaveConfig(dir, *s));
    if (name != s->user.userName) {
      // A different user starts afresh: counters, and the system settings
      // (the choices just made included).
      userChanged_ = true;
      s->statistics = TrafficStatistics{};
      static_cast<void>(SaveStatistic(dir, *s));
      s->ResetSystem();
    }
    s->user.userName = name;
    s->user.password = Utf8(form_.password);
    user = s->user;
  }
  waitDialog().Start(Text(IDS_WAIT_LOGIN));
  PostPending(std::make_unique<EventLogin>(std::move(user), window()));
}

void UILogin::OnRequestDone(Result code, MessageParam) {
  if (code != S_OK) {
    Failed(code);
    return;
  }
  bool firstLogin = false;
  {
    auto s = settings().Lock();
    firstLogin = s->system.firstLogin;
  }
  // userChanged_ survives a failed attempt. If user_b replaces user_a and the first try fails, the
  // second finds user_b already stored and sees no change, yet the download still runs.
  if (!initialDownload_ && (firstLogin || userChanged_)) {
    StartInitialDownload();
  } else {
    Succeeded();
  }
}

void UILogin::Failed(Result code) {
  {
    auto s = settings().Lock();
    s->system.autoLogin = false;
    static_cast<void>(SaveConfig(context().programDirectory, *s));  // logged by the save
  }
  initialDownload_ = false;
  waitDialog().Close();
  StringId message = IDS_NETWORK_ERROR;
  if (code == E_UNKNOWN_USER) message = IDS_UNKNOWN_USER;
  if (code == E_WRONG_PASSWORD) message = IDS_WRONG_PASSWORD;
  if (code == E_USER_STATE) message = IDS_LOGIN_USER_STATE;
  Notice(this, Text(message));
}

// The busy indicator stays while the downloads run; the sync settings
// report back to this screen, the others to nobody.
void UILogin::StartInitialDownload() {
  {
    auto s = settings().Lock();
    s->registrationStatus = true;
    s->activeStatus = 1;
    s->system.firstLogin = false;
  }
  Post(std::make_unique<EventFetchAccount>());
  PostPending(std::make_unique<EventFetchSyncConfig>(window()));
  Post(std::make_unique<EventFetchFilter>());
  Post(std::make_unique<EventFetchRss>());
  initialDownload_ = true;
}

void UILogin::Succeeded() {
  initialDownload_ = false;
  waitDialog().Close();
  {
    auto s = settings().Lock();
    // A file that cannot be written is logged by its save; the login stands.
    static_cast<void>(SaveLocal(context().programDirectory, *s));
    static_cast<void>(SaveConfig(context().programDirectory, *s));
  }
  Notice(this, Text(IDS_LOGIN_DONE), [this] {
    mainWindow().OfferErrorReport(window(), [self = QPointer<UILogin>(this)] {
      SetFirstLoginResultHandled(true);
      if (self) self->CloseScreen();
    });
  });
}

}  // namespace orv
