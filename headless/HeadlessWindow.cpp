#include "headless/HeadlessWindow.h"

#include <cstdint>

#include "config/Settings.h"
#include "config/SettingsChange.h"
#include "events/Messages.h"
#include "headless/ResultText.h"

namespace orv {

HeadlessWindow::HeadlessWindow(IApplication& app, Say say, Notice notice)
    : app_(app), say_(std::move(say)), notice_(std::move(notice)) {
  target_ = std::make_shared<ThreadMessageTarget>(
      [this](std::uint32_t message, MessageParam wParam, MessageParam lParam) {
        return Handle(message, wParam, lParam);
      });
  handle_ = MessageRegistry::Instance().Register(kMainWindowClass, target_);
}

HeadlessWindow::~HeadlessWindow() {
  MessageRegistry::Instance().Unregister(handle_);
  target_->Shutdown();
}

MessageParam HeadlessWindow::Handle(std::uint32_t message, MessageParam wParam,
                                    MessageParam lParam) {
  switch (message) {
    case UM_CHOOSE_SEND_ACCOUNT:
      ChooseSendAccount(lParam);
      break;
    case UM_FORCED_UPGRADE:
    case UM_NEW_VERSION:
      DeclineUpgrade(message, lParam);
      break;
    case UM_TRAY_NOTIFY:
      if (wParam == kTrayIconId && lParam == kTrayLeftButtonDown) {
        say_("another start of the client found this one running; it keeps running");
      }
      break;
    case UM_MAIL_SENT:
      say_(wParam == 0 ? "a mail was sent"
                       : "a mail could not be sent: " + FailureText(static_cast<Result>(wParam)) +
                             "; it is back in Drafts");
      break;
    case UM_LOGIN_RESULT:
    case UM_RESET:
    case UM_LOW_BATTERY:
    case UM_REQUEST_DONE:
      if (notice_) notice_(message, wParam);
      break;
    default:
      break;
  }
  return 0;
}

// The account screen would choose the default account when the user does
// not answer within five seconds; without anyone to answer that is the
// choice at once. Without a default account the record stays empty and the
// mail goes back to Drafts.
void HeadlessWindow::ChooseSendAccount(MessageParam lParam) {
  auto* chosen = reinterpret_cast<MailAccount*>(lParam);
  if (chosen == nullptr) return;
  bool found = false;
  {
    auto s = app_.GetSettings().Lock();
    if (const MailAccount* fallback = s->DefaultAccount()) {
      *chosen = *fallback;
      found = true;
    }
  }
  say_(found ? "sending through the default mailbox account " + chosen->address
             : "no default mailbox account is set up: the mail goes back to Drafts");
}

// Nobody can agree to an upgrade, so the answer is no and no address is
// opened. A refused forced upgrade stays pending, as when the user refuses
// it, so a client with a window asks again.
void HeadlessWindow::DeclineUpgrade(std::uint32_t message, MessageParam lParam) {
  auto* answer = reinterpret_cast<std::uint8_t*>(lParam);
  if (answer == nullptr) return;  // no new version
  *answer = 0;
  if (message == UM_NEW_VERSION) {
    say_("a new client version is available; it is not installed without a window");
    return;
  }
  // The question comes again at the next start; a failed save is logged.
  static_cast<void>(
      ChangeSettings(app_.GetSettings(), app_.GetProgramDirectory(), [](SettingsEdit& s) {
        s->forcedUpgradePending = true;
        s.Save({SettingsFile::kLocal});
      }));
  say_("the service requires a newer client version; it is not installed without a window");
}

}  // namespace orv
