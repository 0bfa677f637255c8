#include "service/cli/SmsCommand.h"

#include <ostream>

#include "service/cli/CommandSupport.h"

namespace orv::service {
namespace {

constexpr const char* kHelp = R"(Usage: orvantide-service sms list USER --data DIR

The SMS messages USER's client backed up, in the order they were kept: one
line each with the folder, the digest, the time, the sender, the
recipients and the text (control characters shown as "?").
)";

// The text on one line: every control character shown as "?".
std::string OneLine(const std::string& text) {
  std::string shown = Displayable(text);
  for (char& c : shown) {
    if (c == '\t' || c == '\r' || c == '\n') c = '?';
  }
  return shown;
}

int Check(Console& console, const ParsedArgs& args) {
  if (args.positional.empty() || args.positional[0] != "list") {
    return UsageError(console, "sms", "expected list");
  }
  if (const int user = CheckUserWord(console, "sms", args, 1); user != kExitOk) return user;
  if (args.positional.size() != 2) return UsageError(console, "sms", "list takes USER only");
  return kExitOk;
}

int Run(Console& console, Store& store, const ParsedArgs& args) {
  const std::string& user = args.positional[1];
  if (const int known = RequireUser(console, store, user); known != kExitOk) return known;
  std::vector<BackedUpSms> messages;
  if (store.sms().List(user, messages) != S_OK) return Failure(console, "cannot read the SMS");
  for (const BackedUpSms& sms : messages) {
    console.out << sms.folder << " " << sms.md5 << " \"" << ShortText(sms.time) << "\" from \""
                << ShortText(sms.from) << "\" to \"" << ShortText(sms.to) << "\" \""
                << OneLine(sms.content) << "\"\n";
  }
  if (messages.empty()) console.out << user << " has no SMS backed up\n";
  return kExitOk;
}

}  // namespace

int RunSms(const std::vector<std::string>& args, Console& console) {
  return RunStoreCommand(args, console, {"sms", kHelp, {}, &Check, &Run});
}

}  // namespace orv::service
