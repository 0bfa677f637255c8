#include "headless/SmsTransfer.h"

#include "headless/ResultText.h"
#include "platform/Clock.h"
#include "sms/PhoneBackupTransfer.h"
#include "sms/SmsStore.h"
#include "store/maildir/MaildirService.h"

namespace orv {

int RunSmsTransfer(const std::string& mailDirectory, const std::string& action,
                   const std::string& file, const std::function<void(const std::string&)>& say) {
  MaildirMessageService service(mailDirectory);
  const int bias = Clock().BiasMinutes();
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
