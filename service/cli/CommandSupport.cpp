/*
 * Holds the steps the store commands share, from parsing to making stored text fit to print.
 * RunStoreCommand fixes the order: parse, help, the command's check, the store, the server
 * settings, then the command's run. Functions that return an exit code have already reported the
 * problem, so a caller just passes on anything but kExitOk.
 */
#include "service/cli/CommandSupport.h"

#include <ctime>
#include <ostream>

#include "service/base/Credentials.h"
#include "service/base/ServiceLog.h"
#include "service/families/Payload.h"
#include "service/families/Providers.h"

namespace orv::service {

int RunStoreCommand(const std::vector<std::string>& args, Console& console,
                    const CommandSpec& command) {
  ParsedArgs parsed;
  std::string error;
  std::vector<OptionSpec> options = command.options;
  options.push_back({"data", true});
  if (!ParseArgs(args, options, parsed, error)) return UsageError(console, command.name, error);
  // Answered before the check and the store, so `account --help` needs neither a verb nor --data.
  if (parsed.help) {
    console.out << command.help;
    return kExitOk;
  }
  const int checked = command.check(console, parsed);
  if (checked != kExitOk) return checked;
  std::unique_ptr<Store> store;
  const int opened = OpenStore(console, command.name, parsed, store);
  if (opened != kExitOk) return opened;
  // The providers an account may name come from the operator's file.
  if (UseServerSettings(*parsed.Value("data"), error) != S_OK) return Failure(console, error);
  return command.run(console, *store, parsed);
}

// `at` counts from 0 and includes the verb: in `account list ann` the user is at 1.
int CheckUserWord(Console& console, const char* command, const ParsedArgs& args, std::size_t at) {
  if (args.positional.size() <= at) return UsageError(console, command, "no USER given");
  if (!ValidUserName(args.positional[at])) {
    return UsageError(console, command,
                      "a user name has 1 to " + std::to_string(kMaxUserNameBytes) +
                          " bytes and no control characters");
  }
  return kExitOk;
}

int RequireUser(Console& console, Store& store, const std::string& name) {
  UserRecord user;
  const Result found = store.users().Find(name, user);
  if (found == E_UNKNOWN_USER) return Failure(console, "no user '" + name + "'");
  if (found != S_OK) return Failure(console, "cannot read user '" + name + "'");
  return kExitOk;
}

int Announce(Console& console, Store& store, const std::string& user, const char* keyword) {
  // The change is stored before this call and is not undone when the notice fails.
  if (store.notices().Notify(user, keyword) == S_OK) return kExitOk;
  return Failure(console,
                 std::string("changed, but ") + user + " could not be told (" + keyword + ")");
}

int AnnounceToAll(Console& console, Store& store, const char* keyword) {
  std::vector<UserRecord> users;
  if (store.users().List(users) != S_OK) return Failure(console, "changed, but cannot list users");
  // One failed notice does not stop the rest; it is only remembered for the exit code.
  int code = kExitOk;
  for (const UserRecord& user : users) {
    if (Announce(console, store, user.name, keyword) != kExitOk) code = kExitFailure;
  }
  return code;
}

bool SplitAssignment(const std::string& word, std::string& key, std::string& value) {
  // Splits at the first "=": "a=b=c" gives "a" and "b=c", "a=" gives an empty value, and "=b" is
  // refused.
  const std::size_t equals = word.find('=');
  if (equals == std::string::npos || equals == 0) return false;
  key = word.substr(0, equals);
  value = word.substr(equals + 1);
  return true;
}

bool ParseIdWord(Console& console, const char* command, const std::string& word, std::int64_t& id,
                 int& exitCode) {
  // `exitCode` is written on failure only.
  if (ParseIdentity(word, id)) return true;
  exitCode = UsageError(console, command, "'" + ShortText(word) + "' is not an ID");
  return false;
}

std::string UtcText(std::int64_t unixMs) {
  // Drops the milliseconds: 1500 becomes 1 and prints as "1970-01-01 00:00:01 UTC".
  const std::time_t seconds = static_cast<std::time_t>(unixMs / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S UTC", &utc);
  return text;
}

std::string Displayable(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 text
    // would turn into "?".
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t' && c != '\r' && c != '\n') || byte == 0x7f) c = '?';
  }
  return out;
}

// Unlike Displayable, this also replaces tabs and line breaks, so the result stays on one line.
std::string ShortText(const std::string& text) {
  std::string out = Excerpt(text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return out;
}

}  // namespace orv::service
