/*
 * Picks a command by the first word and hands the remaining words to its function, whose return
 * value becomes the exit code. No option is parsed and no store is opened here; that is left to
 * the commands. Help that was asked for goes to the console's `out`, while complaints about the
 * command line go to `err`.
 */
#include "service/cli/Cli.h"

#include <ostream>

#include "service/cli/AccountCommand.h"
#include "service/cli/ConfigCommand.h"
#include "service/cli/DeliverCommand.h"
#include "service/cli/FilterCommand.h"
#include "service/cli/NewsFlashCommand.h"
#include "service/cli/NotifyCommand.h"
#include "service/cli/OutboxCommand.h"
#include "service/cli/PimCommand.h"
#include "service/cli/ReportsCommand.h"
#include "service/cli/RssCommand.h"
#include "service/cli/ServeCommand.h"
#include "service/cli/SmsCommand.h"
#include "service/cli/UpgradeCommand.h"
#include "service/cli/UserCommand.h"

namespace orv::service {
namespace {

// Nothing ties this text to the chain of comparisons in RunCommandLine, so a command added there
// has to be listed here by hand.
constexpr const char* kHelp = R"(Usage: orvantide-service COMMAND [ARGS]

A local stand-in for the Orvantide push-mail service.

Commands:
  serve --data DIR [--listen ADDR] [--tunnel ADDR] [--proxy ADDR] ...
                           run the service until SIGINT or SIGTERM
  user add|passwd|list|disable|enable [NAME] --data DIR
                           manage the users
  notify NAME KEYWORD --data DIR
                           tell a user that something changed
  deliver NAME --data DIR [--rss] < MESSAGE
                           store a mail for a user (a mail delivery agent)
  upgrade set URL [--must]|clear|show --data DIR
                           announce a client upgrade
  account add|change|remove|list|providers USER ... --data DIR
                           a user's mailbox accounts
  config show|set USER [KEY=VALUE...] --data DIR
                           a user's sync settings
  filter add|remove|list USER ... --data DIR
                           a user's sender filters
  outbox list --data DIR   the mail waiting for the local mail system
  pim list|import|export USER KIND ... --data DIR
                           a user's contacts, calendar or tasks as files
  reports list|show [ID] --data DIR
                           the error reports clients uploaded
  rss list|add-category|add-feed|remove|limit ... --data DIR
                           the RSS catalogue and subscription limits
  newsflash show|set USER [KEY=VALUE...] --data DIR
                           a user's news-flash subscription
  sms list USER --data DIR the SMS messages a user backed up

Run 'orvantide-service COMMAND --help' for the options of a command.
)";

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, Console& console) {
  // Has to come first: args[0] and args.begin() + 1 are undefined for an empty vector. A bare call
  // counts as a wrong command line, so the help goes to `err` with kExitUsage.
  if (args.empty()) {
    console.err << kHelp;
    return kExitUsage;
  }
  const std::string& command = args[0];
  // Drops the command word, so a command sees its own verb as the first word: `account list ann`
  // reaches RunAccount as `list ann`.
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  // Only the first word is looked at. In `account --help` the option travels on in `rest` and
  // RunAccount answers it.
  if (command == "--help" || command == "-h" || command == "help") {
    console.out << kHelp;
    return kExitOk;
  }
  // Names are compared whole and with their case, so `Serve` or `serv` falls through to the
  // unknown command error.
  if (command == "serve") return RunServe(rest, console);
  if (command == "user") return RunUser(rest, console);
  if (command == "notify") return RunNotify(rest, console);
  if (command == "deliver") return RunDeliver(rest, console);
  if (command == "upgrade") return RunUpgrade(rest, console);
  if (command == "account") return RunAccount(rest, console);
  if (command == "config") return RunConfig(rest, console);
  if (command == "filter") return RunFilter(rest, console);
  if (command == "pim") return RunPim(rest, console);
  if (command == "reports") return RunReports(rest, console);
  if (command == "outbox") return RunOutbox(rest, console);
  if (command == "rss") return RunRss(rest, console);
  if (command == "newsflash") return RunNewsFlash(rest, console);
  if (command == "sms") return RunSms(rest, console);
  console.err << "orvantide-service: unknown command '" << command << "'\n"
              << "Try 'orvantide-service --help'.\n";
  return kExitUsage;
}

}  // namespace orv::service
