#include "service/cli/DeliverCommand.h"

#include <sysexits.h>

#include <istream>
#include <ostream>

#include "service/base/ServiceOptions.h"
#include "service/base/ServiceTime.h"
#include "service/gateway/GatewayStore.h"
#include "service/gateway/MailIntake.h"
#include "service/mail/DeliveryKey.h"

namespace orv::service {
namespace {

// Below the client's own limits on an answer, so that the whole body of the
// largest mail still reaches the client in one.
constexpr std::uint64_t kDefaultMaxMessageBytes = 32 * 1024 * 1024;
constexpr std::uint64_t kLargestMaxMessageBytes = 48 * 1024 * 1024;
// A mail server that retries hands the same message over within days.
constexpr std::uint64_t kDefaultRepeatDays = 7;
constexpr std::int64_t kDayMs = 24 * 3600 * 1000;

constexpr const char* kHelp =
    R"(Usage: orvantide-service deliver NAME --data DIR [--rss] [--max-size BYTES]
                                [--repeat-days DAYS] < MESSAGE

Stores one message (RFC 5322, MIME) read on standard input for user NAME and
tells the user's client at once that new mail has come: the interface of a
mail delivery agent, so a local mail server can pipe mail to it. Every text
is converted to UTF-8. --rss delivers the mail as an RSS item (the client
puts it into its RSS folder). --max-size refuses larger messages (default
33554432 bytes).

Exit 0 means the mail is on disk. The same message (its Message-ID, or its
bytes when it has none) handed over again for the same user within
--repeat-days days (default 7) is answered with 0 and not stored twice, as
a mail server retries when it did not see the exit status.

Exit codes: 0 stored (or stored before), 65 not a message or too large,
67 no such user, 75 the database is busy or the disk is full (try again
later).
)";

const std::vector<OptionSpec> kSpecs = {
    {"data", true}, {"rss", false}, {"max-size", true}, {"repeat-days", true}};

// Reads at most `limit` + 1 bytes, so that a larger message is noticed
// without reading it all.
std::string ReadMessage(std::istream& in, std::uint64_t limit) {
  std::string message;
  char buffer[65536];
  while (message.size() <= limit && in.read(buffer, sizeof(buffer)).gcount() > 0) {
    message.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  return message;
}

int Refuse(Console& console, int code, const std::string& message) {
  console.err << "orvantide-service deliver: " << message << "\n";
  return code;
}

}  // namespace

int RunDeliver(const std::vector<std::string>& args, Console& console) {
  ParsedArgs parsed;
  std::string error;
  if (!ParseArgs(args, kSpecs, parsed, error)) return UsageError(console, "deliver", error);
  if (parsed.help) {
    console.out << kHelp;
    return kExitOk;
  }
  if (parsed.positional.size() != 1) return UsageError(console, "deliver", "expected one NAME");
  const std::string* data = parsed.Value("data");
  if (data == nullptr || data->empty()) {
    return UsageError(console, "deliver", "--data DIR is required");
  }
  // A mail server configured with the wrong folder keeps the mail queued.
  if (const std::string missing = MissingDataFolder(*data); !missing.empty()) {
    return Refuse(console, EX_CONFIG, missing);
  }
  std::uint64_t limit = kDefaultMaxMessageBytes;
  if (const std::string* size = parsed.Value("max-size");
      size != nullptr && !ParseCount(*size, 1, kLargestMaxMessageBytes, limit)) {
    return UsageError(
        console, "deliver",
        "--max-size: a number of bytes up to " + std::to_string(kLargestMaxMessageBytes));
  }
  std::uint64_t repeatDays = kDefaultRepeatDays;
  if (const std::string* days = parsed.Value("repeat-days");
      days != nullptr && !ParseCount(*days, 0, 3650, repeatDays)) {
    return UsageError(console, "deliver", "--repeat-days: a number of days up to 3650");
  }
  const std::string& name = parsed.positional[0];
  const std::string bytes = ReadMessage(console.in, limit);
  if (bytes.size() > limit) {
    return Refuse(console, EX_DATAERR,
                  "the message is larger than " + std::to_string(limit) + " bytes");
  }
  std::unique_ptr<Store> store;
  std::unique_ptr<GatewayStore> gateway;
  if (Store::Open(*data, ServiceOptions{}.sessionIdleMs, store, error) != S_OK ||
      GatewayStore::Open(*data, gateway, error) != S_OK) {
    return Refuse(console, EX_TEMPFAIL, error);
  }
  TakenMail taken;
  const Result result =
      TakeMail(*store, gateway->held(), name, bytes, parsed.Flag("rss"), "delivered",
               {(parsed.Flag("rss") ? "rss " : "") + DeliveryKey(bytes),
                static_cast<std::int64_t>(repeatDays) * kDayMs},
               taken);
  if (result == kErrorNotMail) return Refuse(console, EX_DATAERR, "not a mail message");
  if (result == E_UNKNOWN_USER) return Refuse(console, EX_NOUSER, "no user '" + name + "'");
  if (result != S_OK) {
    return Refuse(console, EX_TEMPFAIL, "cannot store the mail for '" + name + "' now");
  }
  if (taken.held) {
    console.out << "mail held back by the sender filters of " << name << " (held " << taken.identity
                << ")\n";
    return kExitOk;
  }
  if (!taken.announced) {
    console.err << "orvantide-service deliver: mail " << taken.identity
                << " is stored, but the client could not be told; it sees it at its next list\n";
  }
  console.out << "mail " << taken.identity
              << (taken.repeated ? " was stored before for " : " stored for ") << name << "\n";
  return kExitOk;
}

}  // namespace orv::service
