#include "ui/UILogin.h"

#include <QPointer>

#include "events/Events.h"
#include "events/Report.h"
#include "ui/Commands.h"
#include "ui/Prompts.h"

namespace orv {

UILogin::UILogin(const ScreenContext& context)
    : Screen(context, kCmdLogin, kCmdExit),
      form_(CredentialForm::Build(&body(), IDS_LOGIN_HEADING, /*withConfirmation=*/false,
                                  /*withAutoLogin=*/true)),
      login_(*context.settings, context.programDirectory) {
  softKeys().SetLeft(Text(IDS_KEY_EXIT), kCmdExit);
  softKeys().SetRight(Text(IDS_KEY_LOGIN), kCmdLogin);
}

void UILogin::Initialize() {
  Screen::Initialize();
  login_.Clear();
  auto s = settings().Lock();
  form_.SetConnectType(s->system.connectType);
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
  std::unique_ptr<IEvent> login =
      login_.Start(Utf8(form_.userName), Utf8(form_.password), form_.ConnectType(),
                   form_.autoLogin->isChecked(), window());
  waitDialog().Start(Text(IDS_WAIT_LOGIN));
  PostPending(std::move(login));
}

// The busy indicator stays while the downloads after a first login run;
// the sync settings report back to this screen, the others to nobody.
void UILogin::OnRequestDone(Result code, MessageParam) {
  const Login::Step step =
      login_.OnResult(code, window(), [this](std::unique_ptr<IEvent> event, bool awaited) {
        if (awaited) {
          PostPending(std::move(event));
        } else {
          Post(std::move(event));
        }
      });
  if (step == Login::Step::kFailed) {
    Failed(code);
  } else if (step == Login::Step::kDone) {
    Succeeded();
  }
}

void UILogin::Failed(Result code) {
  waitDialog().Close();
  StringId message = IDS_NETWORK_ERROR;
  if (code == E_UNKNOWN_USER) message = IDS_UNKNOWN_USER;
  if (code == E_WRONG_PASSWORD) message = IDS_WRONG_PASSWORD;
  if (code == E_USER_STATE) message = IDS_LOGIN_USER_STATE;
  Notice(this, Text(message));
}

void UILogin::Succeeded() {
  waitDialog().Close();
  Notice(this, Text(IDS_LOGIN_DONE), [this] {
    mainWindow().OfferErrorReport(window(), [self = QPointer<UILogin>(this)] {
      SetFirstLoginResultHandled(true);
      if (self) self->CloseScreen();
    });
  });
}

}  // namespace orv
