#include "service/cli/OutboxCommand.h"

#include <ostream>

#include "service/cli/CommandSupport.h"

namespace orv::service {
namespace {

constexpr const char* kHelp = R"(Usage: orvantide-service outbox list --data DIR

Lists the mail that users sent to addresses outside the service while
'serve' ran without --sendmail: one line per mail with its number, when it
was queued, the user, the envelope sender, the size and the recipients.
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
  }
  if (mails.empty()) console.out << "no mail waiting\n";
  return kExitOk;
}

}  // namespace

int RunOutbox(const std::vector<std::string>& args, Console& console) {
  return RunStoreCommand(args, console, {"outbox", kHelp, {}, &Check, &List});
}

}  // namespace orv::service
