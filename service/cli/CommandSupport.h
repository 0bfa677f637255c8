// What the administrative commands of the families share: one way to run a
// command against the data directory, the user check, the notice that
// wakes the user's tunnels, KEY=VALUE words and the display of times.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "service/cli/CommandLine.h"
#include "service/cli/Console.h"
#include "service/store/Store.h"

namespace orv::service {

struct CommandSpec {
  const char* name;  // "account"
  const char* help;  // printed for --help
  std::vector<OptionSpec> options;
  // Checks the words before the store is opened: kExitOk, or the exit code
  // after a usage error.
  std::function<int(Console&, const ParsedArgs&)> check;
  std::function<int(Console&, Store&, const ParsedArgs&)> run;
};

// Parses the arguments (the words after the command's name), answers
// --help, checks, opens the store of --data and runs the command.
int RunStoreCommand(const std::vector<std::string>& args, Console& console,
                    const CommandSpec& command);

// kExitOk when `positional[at]` exists and is a valid user name.
int CheckUserWord(Console& console, const char* command, const ParsedArgs& args, std::size_t at);
// kExitOk when the user exists; the failure otherwise.
int RequireUser(Console& console, Store& store, const std::string& name);
// Makes `keyword` pending for the user and wakes the user's tunnels. A
// failure is the command's, though the change it tells of stands.
int Announce(Console& console, Store& store, const std::string& user, const char* keyword);
// Announces to every user (a change of what all of them see).
int AnnounceToAll(Console& console, Store& store, const char* keyword);

// Splits "key=value"; false without "=" or with an empty key.
[[nodiscard]] bool SplitAssignment(const std::string& word, std::string& key, std::string& value);
// A positive id; false (after the usage error) otherwise.
[[nodiscard]] bool ParseIdWord(Console& console, const char* command, const std::string& word,
                               std::int64_t& id, int& exitCode);
// "YYYY-MM-DD hh:mm:ss UTC" of Unix milliseconds.
std::string UtcText(std::int64_t unixMs);
// `text` with the control characters other than tab, CR and LF shown as
// "?", so that text from a client cannot steer the terminal.
std::string Displayable(const std::string& text);
// `text` with every control character shown as "?", cut to 80 bytes.
std::string ShortText(const std::string& text);

}  // namespace orv::service
