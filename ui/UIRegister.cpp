#include "ui/UIRegister.h"

#include "app/Registration.h"
#include "events/Report.h"
#include "ui/Commands.h"
#include "ui/Prompts.h"

namespace orv {

UIRegister::UIRegister(const ScreenContext& context)
    : Screen(context, kCmdRegister, kCmdExit),
      form_(CredentialForm::Build(&body(), IDS_REGISTER_HEADING, /*withConfirmation=*/true,
                                  /*withAutoLogin=*/false)) {
  softKeys().SetLeft(Text(IDS_KEY_EXIT), kCmdExit);
  softKeys().SetRight(Text(IDS_KEY_REGISTER), kCmdRegister);
}

void UIRegister::OnCommand(int command) {
  if (command == kCmdRegister) {
    SignUp();
  } else if (command == kCmdExit) {
    AskExit();
  }
}

void UIRegister::SignUp() {
  const CredentialFault fault = form_.Check();
  if (fault != CredentialFault::kNone) {
    Notice(this, Text(FaultMessage(fault)));
    return;
  }
  std::unique_ptr<IEvent> registration = StartRegistration(
      settings(), Utf8(form_.userName), Utf8(form_.password), form_.ConnectType(), window());
  waitDialog().Start(Text(IDS_WAIT_REGISTER));
  PostPending(std::move(registration));
}

void UIRegister::OnRequestDone(Result code, MessageParam) {
  if (code != S_OK) {
    waitDialog().Close();
    Notice(this, Text(code == E_USER_EXISTS ? IDS_USER_EXISTS : IDS_NETWORK_ERROR));
    return;
  }
  Post(FinishRegistration(settings(), 0));
  waitDialog().Close();
  mainWindow().NoteRegistrationFinished();
  mainWindow().Command(kCmdMailboxes);
  SetFirstLoginResultHandled(true);
  CloseScreen();
}

}  // namespace orv
