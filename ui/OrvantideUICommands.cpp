// The main window's own commands: check mail, user verification, version
// check, help, and the engine's mail-sent notice and send-account question.
#include <filesystem>

#include "app/Profile.h"
#include "base/Log.h"
#include "device/Ticket.h"
#include "events/Events.h"
#include "platform/Clock.h"
#include "platform/ProgramDirectory.h"
#include "ui/Commands.h"
#include "ui/OrvantideUI.h"
#include "ui/Prompts.h"
#include "ui/StringTable.h"
#include "ui/UIAccount.h"

namespace orv {

void OrvantideUI::CheckMail() {
  operation_ = Operation::kNewMailCheck;
  wait_->Start(Text(IDS_WAIT_CHECK_MAIL));
  pending_ = dispatcher_->Post(std::make_unique<EventListEmail>(kPriorityNormal, window_));
}

// The SMS goes out on the dispatcher's thread (a modem may take seconds);
// the busy indicator shows meanwhile.
void OrvantideUI::VerifyUser() {
  const std::string ticket = MakeTicket();
  const std::string number = app_.GetSiteSettings().verificationSmsNumber;
  operation_ = Operation::kUserVerification;
  pending_ = nullptr;
  wait_->Start(Text(IDS_WAIT_VERIFY));
  dispatcher_->Run([this, tasks = tasks_, ticket, number] {
    const Result handed = parts_.sms->SendServiceSms(ticket, number);
    tasks->RunOnUiThread([this, handed, ticket] { SmsHandedOver(handed, ticket); });
  });
}

void OrvantideUI::SmsHandedOver(Result result, const std::string& ticket) {
  if (operation_ != Operation::kUserVerification || !wait_->IsOpen()) return;  // cancelled
  if (result != S_OK) {
    // The messaging system could not be reached: nothing further.
    wait_->Close();
    operation_ = Operation::kNone;
    return;
  }
  ticket_ = ticket;
  verificationTimer_->Start(kVerificationDelayMs);
}

void OrvantideUI::PostVerification() {
  if (operation_ != Operation::kUserVerification) return;
  pending_ = dispatcher_->Post(std::make_unique<EventVerifyUser>(ticket_, window_));
}

void OrvantideUI::CheckUpgrade() {
  operation_ = Operation::kVersionCheck;
  wait_->Start(Text(IDS_WAIT_UPGRADE));
  ProfileRecord profile;
  {
    auto s = settings_.Lock();
    s->lastProfileTime = Clock().UtcNow();
    profile = ProfileOf(*s);
  }
  pending_ = dispatcher_->Post(std::make_unique<EventProfile>(std::move(profile)));
}

void OrvantideUI::RequestDone(Result code, MessageParam count) {
  const Operation operation = operation_;
  if (operation != Operation::kNewMailCheck && operation != Operation::kUserVerification) return;
  pending_ = nullptr;
  operation_ = Operation::kNone;
  wait_->Close();
  if (operation == Operation::kUserVerification) {
    Notice(this, Text(code == S_OK ? IDS_VERIFY_DONE : IDS_VERIFY_FAILED));
    return;
  }
  if (code != S_OK) {
    Notice(this, Text(IDS_CHECK_MAIL_FAILED));
    return;
  }
  QString text = QString("%1 %2 %3")
                     .arg(Text(IDS_NEW_MAIL_COUNT))
                     .arg(static_cast<qlonglong>(count))
                     .arg(Text(IDS_NEW_MAIL_UNIT));
  if (count >= 1) text += Text(IDS_NEW_MAIL_FETCHING);
  Notice(this, text);
}

void OrvantideUI::CancelMainEvent(std::function<void(bool refused)> done) {
  if (pending_ == nullptr) {
    // Nothing handed to the engine yet (the verification SMS is still
    // going out, or its 2 seconds have not passed): nothing to refuse.
    verificationTimer_->Stop();
    operation_ = Operation::kNone;
    done(false);
    return;
  }
  const IEvent* handle = pending_;
  dispatcher_->Cancel(handle, [this, tasks = tasks_, handle, done](Result result) {
    tasks->RunOnUiThread([this, handle, done, refused = result != S_OK] {
      if (!refused && pending_ == handle) {
        pending_ = nullptr;
        operation_ = Operation::kNone;
      }
      done(refused);
    });
  });
}

// The program directory's page, else the one the package installed.
void OrvantideUI::Help() {
  std::string path = programDirectory_ + "index.html";
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error))
    path = InstalledDataDirectory() + "index.html";
  if (!std::filesystem::is_regular_file(path, error)) {
    Notice(this, Text(IDS_HELP_MISSING));
    return;
  }
  if (!parts_.openFile || !parts_.openFile(path)) logText(TextUtf8(IDS_LOG_HELP_NOT_OPENED));
}

// The window comes forward for the notice and goes back to hiding after it
// when it was hidden before.
void OrvantideUI::MailSent(Result code) {
  const bool wasHidden = IsWindowHidden();
  ShowWindow();
  Notice(this, Text(code == S_OK ? IDS_MAIL_SENT : IDS_MAIL_NOT_SENT), [this, wasHidden] {
    if (wasHidden && !exiting_) HideWindow();
  });
}

void OrvantideUI::ChooseSendAccount(MessageParam record, std::shared_ptr<SentMessage> reply) {
  // Only a sender that waits may hand over memory to fill.
  if (!reply || record == 0) return;
  auto* account = reinterpret_cast<MailAccount*>(record);
  const bool wasHidden = IsWindowHidden();
  ShowWindow();
  UIAccount::ChooseSendAccount(
      MakeContext(),
      [this](Screen* choice, std::function<void()> closed) {
        OpenScreen(choice, std::move(closed));
      },
      [this, reply, account, wasHidden](const MailAccount* chosen) {
        reply->Complete(0, [&] {
          if (chosen != nullptr) *account = *chosen;
        });
        if (wasHidden && !exiting_) HideWindow();
      });
}

}  // namespace orv
