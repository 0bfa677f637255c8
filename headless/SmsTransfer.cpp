/*
 * Runs one SMS action and reports its outcome in one line through the caller's function. Backup
 * and restore are posted as events to the application's engine, and the calling thread blocks
 * until the report comes back as a window message. The other actions open the mail directory here
 * and work on the SMS store directly, after making sure that the store exists. Failures of either
 * kind end in exit code 1.
 */
#include "headless/SmsTransfer.h"

#include <chrono>
#include <future>
#include <memory>
#include <utility>

#include "events/Events.h"
#include "events/Messages.h"
#include "headless/ResultText.h"
#include "platform/Clock.h"
#include "platform/MessageRegistry.h"
#include "platform/ThreadMessageTarget.h"
#include "sms/ModemManagerSmsSource.h"
#include "sms/PhoneBackupTransfer.h"
#include "sms/SmsStore.h"
#include "store/maildir/MaildirService.h"

namespace orv {

namespace {

int CopyFromModem(IMessageService& service, int bias,
                  const std::function<void(const std::string&)>& say) {
  std::size_t added = 0;
  bool found = false;
  Result result = EnsureSmsStore(service);
  // The copy runs only once the store is there. It fills two results: `found` tells a missing
  // modem from a modem that had nothing to add, which reads "0 SMS copied from the modem". Neither
  // case counts as a failure.
  if (result == S_OK) result = CopyModemSms(ModemManagerOptions{}, service, bias, added, found);
  if (result != S_OK) {
    say("the modem's SMS could not be copied (" + ResultText(result) + ")");
    return 1;
  }
  say(found ? std::to_string(added) + " SMS copied from the modem"
            : "no modem with messaging: no SMS copied");
  return 0;
}

// Every event ends with a report, at the latest when its exchange times
// out; a restore answer that breaks off sends none, hence the limit.
constexpr auto kReportWait = std::chrono::hours(1);

// Posts the backup or the restore to the engine and waits for its report.
int ExchangeWithService(OrvantideApp& app, bool restore,
                        const std::function<void(const std::string&)>& say) {
  std::promise<std::pair<MessageParam, MessageParam>> reported;
  std::future<std::pair<MessageParam, MessageParam>> report = reported.get_future();
  // A promise takes one value and throws on a second, so this flag lets the first report through
  // and drops later ones.
  bool done = false;
  auto target = std::make_shared<ThreadMessageTarget>(
      [&](std::uint32_t message, MessageParam wParam, MessageParam lParam) -> MessageParam {
        if (message == UM_REQUEST_DONE && !done) {
          done = true;
          reported.set_value({wParam, lParam});
        }
        return 0;
      });
  // The event carries this window handle, and the engine's answer reaches the handler above
  // through it. The window is therefore registered before the event is made and posted.
  const WindowHandle window = MessageRegistry::Instance().Register("OrvantideSms", target);
  std::unique_ptr<IEvent> event;
  if (restore) {
    event = std::make_unique<EventFetchSMS>(window);
  } else {
    event = std::make_unique<EventUpdateSMS>(window);
  }
  const Result posted = app.GetEventReporter().PostEvent(std::move(event));
  // The wait is skipped when the post failed, since no report would come and the caller would sit
  // out the whole limit.
  const bool answered = posted == S_OK && report.wait_for(kReportWait) == std::future_status::ready;
  // The handler refers to the promise and the flag on this function's stack, so the window is
  // withdrawn and the target shut down before any return below.
  MessageRegistry::Instance().Unregister(window);
  target->Shutdown();
  if (!answered) {
    say(std::string("the SMS ") + (restore ? "restore" : "backup") + " got no answer" +
        (posted != S_OK ? " (" + ResultText(posted) + ")" : ""));
    return 1;
  }
  // The report's first parameter is the result code and the second the number of messages, which
  // is used only on success.
  const auto [code, count] = report.get();
  if (code != S_OK) {
    say(std::string("the SMS ") + (restore ? "restore" : "backup") + " failed (" +
        ResultText(static_cast<Result>(code)) + ")");
    return 1;
  }
  say(std::to_string(count) +
      (restore ? " SMS restored from the service" : " SMS backed up to the service"));
  return 0;
}

}  // namespace

int RunSmsTransfer(OrvantideApp& app, const std::string& action, const std::string& file,
                   const std::function<void(const std::string&)>& say) {
  // These two return before a mail store is opened here, because the engine does their work.
  if (action == "backup" || action == "restore") {
    return ExchangeWithService(app, action == "restore", say);
  }
  MaildirMessageService service(app.GetMailDirectory());
  const int bias = Clock().BiasMinutes();
  if (action == "modem") return CopyFromModem(service, bias, say);
  // Any action not handled above and other than "import" runs as an export, so the caller has to
  // limit the words it passes; orvantided does so while parsing its command line.
  const bool importing = action == "import";
  std::size_t moved = 0;
  Result result = EnsureSmsStore(service);
  if (result == S_OK) {
    result = importing ? ImportPhoneBackup(service, file, bias, moved)
                       : ExportPhoneBackup(service, file, bias, moved);
  }
  if (result != S_OK) {
    say((importing ? "the SMS could not be imported from " : "the SMS could not be exported to ") +
        file + " (" + ResultText(result) + ")" +
        (moved > 0 ? "; " + std::to_string(moved) + " were imported before" : ""));
    return 1;
  }
  say(importing ? std::to_string(moved) + " SMS imported from " + file +
                      " (those the SMS store held already were left out)"
                : std::to_string(moved) + " SMS exported to " + file);
  return 0;
}

}  // namespace orv
