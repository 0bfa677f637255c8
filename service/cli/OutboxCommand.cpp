#include "service/cli/OutboxCommand.h"

#include <ostream>

#include "service/cli/CommandSupport.h"

namespace orv::service {
namespace {

constexpr const char* kHelp = R"(Usage: orvantide-service outbox list --data DIR

Lists the mail that users sent to addresses outside the service and that
the mail system has not taken yet (all of it while 'serve' runs without
--sendmail): one line per mail with its number, when it was queued, the
user, the envelope sender, the size and the recipients; a mail that the
mail system could not take yet gets a second line with the attempts, when
it is tried next and why the last attempt failed.
)";

int Check(Console& console, const ParsedArgs& args) {
  if (args.positional.size() == 1 && args.positional[0] == "list") return kExitOk;
  return UsageError(console, "outbox", "expected list");
}

int List(Console& console, Store& store, const ParsedArgs&) {
  std::vector<QueuedMail> mails;
  if (store.outbox().List(mails) != S_OK) return Failure(console, "cannot read the outbox");
  for (const QueuedMail& mail : mails) {
    console.out << mail.id << " " << UtcText(mail.queuedMs) << " " << mail.user << " "
                << ShortText(mail.sender) << " " << mail.messageBytes << " bytes to";
    for (const std::string& recipient : mail.recipients) console.out << " " << ShortText(recipient);
    console.out << "\n";
    if (mail.attempts > 0) {
      console.out << "  " << mail.attempts << " attempt(s), next " << UtcText(mail.nextTryMs)
                  << ": " << ShortText(mail.lastError) << "\n";
    }
  }
  if (mails.empty()) console.out << "no mail waiting\n";
  return kExitOk;
}

}  // namespace

int RunOutbox(const std::vector<std::string>& args, Console& console) {
  return RunStoreCommand(args, console, {"outbox", kHelp, {}, &Check, &List});
}

}  // namespace orv::service
