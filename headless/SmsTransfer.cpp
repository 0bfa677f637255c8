#include "headless/SmsTransfer.h"

#include "headless/ResultText.h"
#include "platform/Clock.h"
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
  if (result == S_OK) result = CopyModemSms(ModemManagerOptions{}, service, bias, added, found);
  if (result != S_OK) {
    say("the modem's SMS could not be copied (" + ResultText(result) + ")");
    return 1;
  }
  say(found ? std::to_string(added) + " SMS copied from the modem"
            : "no modem with messaging: no SMS copied");
  return 0;
}

}  // namespace

int RunSmsTransfer(const std::string& mailDirectory, const std::string& action,
                   const std::string& file, const std::function<void(const std::string&)>& say) {
  MaildirMessageService service(mailDirectory);
  const int bias = Clock().BiasMinutes();
  if (action == "modem") return CopyFromModem(service, bias, say);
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
