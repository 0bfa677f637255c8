/*
 * Turns the argument list into SendmailOptions with CLI11, binding the options that matter to the
 * result and the tolerated ones to a scratch struct. Three things are settled after the parse: the
 * -b mode is checked, -i and -oi are merged into one setting, and a given program directory gets
 * its closing slash.
 */
#include "sendmail/SendmailOptions.h"

#include <CLI/CLI.hpp>
#include <algorithm>

namespace orv {
namespace {

// CLI11 writes into these variables during the parse, so the object has to outlive it. bMode
// starts as "m" so that a command line without -b passes the later check.
struct Ignored {
  std::vector<std::string> oValues;
  std::string bMode = "m";
  std::string value;
  bool verbose = false;
};

// Options that mail programs pass and that change nothing here: -oem/-oee
// (report errors by mail), -bm (deliver), -B (body type), -N and -R
// (delivery status notices), -V (envelope id), -v (verbose).
void AddCompatibleOptions(CLI::App& app, Ignored& ignored) {
  // Repeated -o options collect in the vector, and each takes one value only: in "-oi bob" the
  // value is "i" and "bob" stays a recipient.
  app.add_option("-o", ignored.oValues, "sendmail options; -oi is -i, others are ignored")
      ->allow_extra_args(false);
  app.add_option("-b", ignored.bMode, "mode; only -bm (deliver) is supported");
  // The next four options can share one variable because nothing reads it.
  app.add_option("-B", ignored.value, "body type (ignored)");
  app.add_option("-N", ignored.value, "delivery status notices (ignored)");
  app.add_option("-R", ignored.value, "what a bounce returns (ignored)");
  app.add_option("-V", ignored.value, "envelope id (ignored)");
  app.add_flag("-v", ignored.verbose, "verbose (ignored)");
}

}  // namespace

int ParseSendmailOptions(const std::vector<std::string>& arguments, SendmailOptions& options,
                         std::string& message, std::string& help) {
  CLI::App app(
      "Hands one message on standard input to the Orvantide client, which sends it through "
      "its service. The message is stored in the Outbox of the client's mail account.",
      "orvantide-sendmail");
  bool ignoreDots = false;
  Ignored ignored;
  app.add_flag("-t", options.recipientsFromHeaders, "take the recipients from To, Cc and Bcc");
  app.add_flag("-i", ignoreDots, "a line with a single dot does not end the message");
  app.add_option("-f", options.envelopeFrom, "sender address (used for a missing From)")
      ->type_name("ADDR");
  app.add_option("-F", options.fullName, "sender's full name (used for a missing From)")
      ->type_name("NAME");
  app.add_option("--dir", options.programDirectory,
                 "the Orvantide program directory (default: the directory of this program, or "
                 "~/.local/share/orvantide/ when it is installed)")
      ->type_name("DIR");
  app.add_option("recipients", options.recipients, "recipient addresses")->type_name("ADDR");
  AddCompatibleOptions(app, ignored);
  try {
    // This overload of parse takes its arguments from the back of the vector, so they go in
    // reversed: "-t bob" is passed as {"bob", "-t"}.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp derives from ParseError, so it must be caught first, or --help would end as a
    // usage error.
    help = app.help();
    return kExitOk;
  } catch (const CLI::ParseError& error) {
    message = error.what();
    return kExitUsage;
  }
  if (ignored.bMode != "m") {
    message = "only -bm (deliver a message) is supported, not -b" + ignored.bMode;
    return kExitUsage;
  }
  const auto& oValues = ignored.oValues;
  // The match is on the whole value: "-oi" gives "i" and counts, "-oem" gives "em" and does not.
  if (ignoreDots || std::find(oValues.begin(), oValues.end(), "i") != oValues.end()) {
    options.dotEndsMessage = false;
  }
  // "/opt/orv" becomes "/opt/orv/". An empty value stays empty, since RunSendmail reads that as no
  // --dir.
  if (!options.programDirectory.empty() && options.programDirectory.back() != '/') {
    options.programDirectory += '/';
  }
  return kExitOk;
}

}  // namespace orv
