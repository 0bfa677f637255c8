#include "service/cli/UserCommand.h"

#include <algorithm>
#include <ostream>

#include "base/CredentialRules.h"
#include "service/base/Credentials.h"
#include "service/base/PasswordHash.h"
#include "service/base/ServiceCodes.h"
#include "service/cli/PasswordPrompt.h"
#include "service/store/MailboxAccount.h"

namespace orv::service {
namespace {

constexpr const char* kHelp =
    R"(Usage: orvantide-service user add NAME --data DIR [--password PASSWORD] [--address ADDRESS]
       orvantide-service user passwd NAME --data DIR [--password PASSWORD]
       orvantide-service user list --data DIR
       orvantide-service user disable NAME --data DIR
       orvantide-service user enable NAME --data DIR

add creates an active user (and the data folder DIR when it does not exist;
every other command refuses a folder that does not exist); NAME has 6 to 16
letters, digits or "_", as the client requires. With --address the mail address ADDRESS is the user's:
mail to it is delivered to the user, and the user's mailbox account for it
may send (an address a user adds without it cannot send until a login to
its mail server proves it). passwd sets a new password and ends every
session of the user. A password has 6 to 16 characters from "!" to "~".
Without --password the password is asked for twice (on a terminal) or read
as one line from standard input; prefer that, since a command line is
visible to other users of the machine. A disabled user cannot log in (the
service answers 406); disable ends every session of the user.
)";

const std::vector<OptionSpec> kSpecs = {{"data", true}, {"password", true}, {"address", true}};

bool GetPassword(Console& console, const ParsedArgs& args, std::string& password,
                 std::string& error) {
  const std::string* given = args.Value("password");
  if (given != nullptr) {
    password = *given;
  } else if (!ReadPassword(console, password, error)) {
    return false;
  }
  if (IsValidPassword(password)) return true;
  error = kPasswordRule;
  return false;
}

int Add(Console& console, Store& store, const ParsedArgs& args, const std::string& password) {
  const std::string& name = args.positional[1];
  const std::string* address = args.Value("address");
  std::string owner;
  if (address != nullptr) {
    const Result found = store.accounts().OwnerOf(*address, owner);
    if (found == S_OK) return Failure(console, *address + " is the address of '" + owner + "'");
    if (found != kErrorNoSuchEntry) return Failure(console, "cannot read the owned addresses");
  }
  UserRecord user;
  user.name = name;
  if (HashPassword(password, kDefaultPasswordIterations, user.password) != S_OK) {
    return Failure(console, "cannot hash the password");
  }
  const Result added = store.users().Add(user);
  if (added == E_USER_EXISTS) return Failure(console, "user '" + name + "' exists already");
  if (added != S_OK) return Failure(console, "cannot store user '" + name + "'");
  if (address != nullptr && store.accounts().GiveAddress(name, *address) != S_OK) {
    return Failure(console, "user " + name + " added, but " + *address + " could not be given");
  }
  console.out << "user " << name << " added"
              << (address != nullptr ? " with the address " + *address : std::string()) << "\n";
  return kExitOk;
}

int Passwd(Console& console, Store& store, const std::string& name, const std::string& password) {
  PasswordHash hash;
  if (HashPassword(password, kDefaultPasswordIterations, hash) != S_OK) {
    return Failure(console, "cannot hash the password");
  }
  const Result set = store.users().SetPassword(name, hash);
  if (set == E_UNKNOWN_USER) return Failure(console, "no user '" + name + "'");
  if (set != S_OK) return Failure(console, "cannot store the new password of '" + name + "'");
  if (store.EndSessionsOf(name) != S_OK) {
    return Failure(console,
                   "password of " + name + " changed, but the sessions could not be ended");
  }
  console.out << "password of " << name << " changed, every session ended\n";
  return kExitOk;
}

int SetState(Console& console, Store& store, const std::string& name, int state) {
  const Result set = store.users().SetState(name, state);
  if (set == E_UNKNOWN_USER) return Failure(console, "no user '" + name + "'");
  if (set != S_OK) return Failure(console, "cannot change user '" + name + "'");
  if (state != kUserActive && store.EndSessionsOf(name) != S_OK) {
    return Failure(console, "user " + name + " disabled, but the sessions could not be ended");
  }
  console.out << "user " << name
              << (state == kUserActive ? " enabled\n" : " disabled, every session ended\n");
  return kExitOk;
}

int List(Console& console, Store& store) {
  std::vector<UserRecord> users;
  if (store.users().List(users) != S_OK) return Failure(console, "cannot read the users");
  for (const UserRecord& user : users) {
    console.out << user.name << (user.state == kUserActive ? " active" : " disabled")
                << (user.verified ? " verified" : "") << "\n";
  }
  return kExitOk;
}

// Checks the words after "user" before anything is opened or asked.
int CheckVerb(Console& console, const ParsedArgs& args) {
  static const std::vector<std::string> kVerbs = {"add", "passwd", "list", "disable", "enable"};
  if (args.positional.empty() ||
      std::find(kVerbs.begin(), kVerbs.end(), args.positional[0]) == kVerbs.end()) {
    return UsageError(console, "user", "expected add, passwd, list, disable or enable");
  }
  const std::string& verb = args.positional[0];
  if (verb == "list") {
    return args.positional.size() == 1 ? kExitOk
                                       : UsageError(console, "user", "list takes no NAME");
  }
  if (args.positional.size() != 2) return UsageError(console, "user", verb + " needs one NAME");
  // A new user keeps the client's rule; the others are looked up as named.
  if (verb == "add" && !IsValidUserName(args.positional[1])) {
    return UsageError(console, "user", kUserNameRule);
  }
  if (!ValidUserName(args.positional[1])) {
    return UsageError(console, "user",
                      "a user name has 1 to " + std::to_string(kMaxUserNameBytes) +
                          " bytes and no control characters");
  }
  if (args.Value("password") != nullptr && verb != "add" && verb != "passwd") {
    return UsageError(console, "user", "--password belongs to add and passwd");
  }
  const std::string* address = args.Value("address");
  if (address != nullptr && verb != "add") {
    return UsageError(console, "user", "--address belongs to add");
  }
  if (address != nullptr && !ValidMailAddress(*address)) {
    return UsageError(console, "user", "--address needs a mail address such as name@example.org");
  }
  return kExitOk;
}

int RunVerb(Console& console, Store& store, const ParsedArgs& args, const std::string& password) {
  const std::string& verb = args.positional[0];
  if (verb == "list") return List(console, store);
  const std::string& name = args.positional[1];
  if (verb == "add") return Add(console, store, args, password);
  if (verb == "passwd") return Passwd(console, store, name, password);
  return SetState(console, store, name, verb == "enable" ? kUserActive : kUserDisabled);
}

}  // namespace

int RunUser(const std::vector<std::string>& args, Console& console) {
  ParsedArgs parsed;
  std::string error;
  if (!ParseArgs(args, kSpecs, parsed, error)) return UsageError(console, "user", error);
  if (parsed.help) {
    console.out << kHelp;
    return kExitOk;
  }
  const int checked = CheckVerb(console, parsed);
  if (checked != kExitOk) return checked;
  if (parsed.Value("data") == nullptr) return UsageError(console, "user", "--data DIR is required");
  std::string password;
  const std::string& verb = parsed.positional[0];
  if ((verb == "add" || verb == "passwd") && !GetPassword(console, parsed, password, error)) {
    return UsageError(console, "user", error);
  }
  std::unique_ptr<Store> store;
  // Adding the first user is how an operator sets up a new data folder.
  const int opened = OpenStore(console, "user", parsed, store, verb == "add");
  if (opened != kExitOk) return opened;
  return RunVerb(console, *store, parsed, password);
}

}  // namespace orv::service
