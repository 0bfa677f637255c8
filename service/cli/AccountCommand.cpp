/*
 * Turns an `account` command line into one read or one change of a user's mailbox accounts.
 * RunStoreCommand calls Check on the shape of the words before the store is opened, and Run relies
 * on it when it indexes them. Add and Change build a complete account in memory through
 * ApplyOptions, let AccountProblem judge it and write it in one call, so a refused option leaves
 * the stored account as it was. After a write the user is told through Announce; a failure there
 * gives a failing exit code although the change stays stored.
 */
#include "service/cli/AccountCommand.h"

#include <ostream>

#include "service/base/ServiceCodes.h"
#include "service/cli/CommandSupport.h"
#include "service/cli/PasswordPrompt.h"
#include "service/families/Keywords.h"
#include "service/families/Providers.h"

namespace orv::service {
namespace {

constexpr const char* kHelp =
    R"(Usage: orvantide-service account add USER ADDRESS --data DIR [OPTIONS]
       orvantide-service account change USER ID --data DIR [OPTIONS] [--password]
       orvantide-service account remove USER ID --data DIR
       orvantide-service account list USER --data DIR
       orvantide-service account providers --data DIR

The mailbox accounts whose mail the service collects for USER. An account
added here gives its address to USER, unless it is another user's; one that
a user added for an address not given cannot send until a login to its mail
server proves it. add asks for
the mailbox password (twice on a terminal) or reads it as one line from
standard input; change does so when --password is given. A password never
goes on the command line and is never shown.

Options of add and change:
  --name TEXT           the account's name (add: the part of ADDRESS before "@")
  --display-name TEXT   the sender's name (add: the account's name)
  --login TEXT          the login at the mail server (add: ADDRESS)
  --public ID           a public mailbox: the servers of provider ID
  --receive HOST  --receive-port N  --receive-ssl 0|1
  --send HOST     --send-port N     --send-ssl 0|1
  --protocol pop3|imap  the receive protocol (add: pop3)
  --default             make it the default account
  --status N            0 working, 1 being set up, 2 or 3 a fault of the mailbox
Without --public and --receive, add takes the servers the service knows for
the address's domain (see providers).
)";

// One list serves all verbs, so Check has to refuse options for the verbs that take none.
// RunStoreCommand adds `data` to it.
const std::vector<OptionSpec> kOptions = {
    {"name", true},      {"display-name", true}, {"login", true},       {"public", true},
    {"receive", true},   {"receive-port", true}, {"receive-ssl", true}, {"send", true},
    {"send-port", true}, {"send-ssl", true},     {"protocol", true},    {"default", false},
    {"status", true},    {"password", false},
};

// Takes the options into the account; false with `error` set.
bool ApplyOptions(const ParsedArgs& args, MailboxAccount& account, std::string& error) {
  // An absent option leaves the target alone: change then keeps the stored value and add keeps its
  // default.
  const auto text = [&](const char* name, std::string& target) {
    if (const std::string* value = args.Value(name)) target = *value;
  };
  // An absent option counts as success and leaves the target alone. False comes only from text
  // that is no whole number within the limits, with the option and its limits named in `error`.
  const auto number = [&](const char* name, std::uint64_t min, std::uint64_t max, int& target) {
    const std::string* value = args.Value(name);
    std::uint64_t parsed = 0;
    if (value == nullptr) return true;
    if (!ParseCount(*value, min, max, parsed)) {
      error = std::string("--") + name + " needs a number from " + std::to_string(min) + " to " +
              std::to_string(max);
      return false;
    }
    target = static_cast<int>(parsed);
    return true;
  };
  text("name", account.name);
  text("display-name", account.displayName);
  text("login", account.login);
  // The switches are bools in the account but 0 or 1 on the command line, so they pass through
  // ints that start from the present value.
  int receiveSsl = account.receiveSsl ? 1 : 0;
  int sendSsl = account.sendSsl ? 1 : 0;
  // 0 stands for "no --public": the accepted range starts at 1, so the command line cannot produce
  // it.
  int provider = 0;
  if (!number("receive-port", 1, 65535, account.receivePort) ||
      !number("send-port", 1, 65535, account.sendPort) ||
      !number("receive-ssl", 0, 1, receiveSsl) || !number("send-ssl", 0, 1, sendSsl) ||
      !number("status", 0, kMaxAccountStatus, account.status) ||
      !number("public", 1, 1000000, provider)) {
    return false;
  }
  account.receiveSsl = receiveSsl != 0;
  account.sendSsl = sendSsl != 0;
  if (provider != 0) {
    const MailProvider* known = FindProvider(provider);
    if (known == nullptr) {
      error = "no provider " + std::to_string(provider) + " (see 'account providers')";
      return false;
    }
    account.mailboxType = kPublicMailbox;
    account.mailboxId = provider;
    UseProviderServers(*known, account);
  }
  // Naming either server by hand makes the mailbox a custom one, even beside --public, because
  // this runs after the provider block. With a known provider 3, `--public 3 --send
  // smtp.example.org` ends as kCustomMailbox with mailboxId 0 and the given send host, while the
  // receive host stays as the provider block left it.
  if (args.Value("receive") != nullptr || args.Value("send") != nullptr) {
    account.mailboxType = kCustomMailbox;
    account.mailboxId = 0;
  }
  text("receive", account.receive);
  text("send", account.send);
  // Read after the provider block, so an explicit protocol wins over whatever that block left in
  // the account.
  if (const std::string* protocol = args.Value("protocol")) {
    if (*protocol != "pop3" && *protocol != "imap") {
      error = "--protocol is pop3 or imap";
      return false;
    }
    account.protocol = *protocol == "imap" ? kImap : kPop3;
  }
  // The flag can only make the account the default; no option takes that away again.
  if (args.Flag("default")) account.isDefault = true;
  return true;
}

// A new account: the defaults that ADDRESS gives, then the options.
bool NewAccount(const ParsedArgs& args, MailboxAccount& account, std::string& error) {
  // Check has made sure of three words: the verb, USER and ADDRESS.
  account.address = args.positional[2];
  account.login = account.address;
  account.name = account.address.substr(0, account.address.find('@'));
  // The domain's known servers go in first so that ApplyOptions can override them. For an unknown
  // domain --receive or --public is required; --send alone is not enough to get past this point.
  if (const MailProvider* known = FindProviderForAddress(account.address)) {
    UseProviderServers(*known, account);
  } else if (args.Value("receive") == nullptr && args.Value("public") == nullptr) {
    error = "no servers known for " + DomainOf(account.address) + "; give --receive and --send";
    return false;
  }
  if (!ApplyOptions(args, account, error)) return false;
  // Copied only after the options are in, so that it follows --name: `--name Work` without
  // --display-name makes the sender's name "Work" too.
  if (args.Value("display-name") == nullptr) account.displayName = account.name;
  return true;
}

// Returns kExitOk with `password` filled, or the code of the usage error, which the callers return
// unchanged.
int ReadMailboxPassword(Console& console, std::string& password) {
  std::string error;
  if (!ReadPassword(console, password, error, "no mailbox password on standard input")) {
    return UsageError(console, "account", error);
  }
  return kExitOk;
}

// Used for what AccountProblem objects to. Both callers come here before their write, so the store
// still holds what it held.
int Stored(Console& console, const std::string& problem) {
  return Failure(console, "the account cannot be stored: " + problem);
}

// A wrong option ends the command before a password is asked for, and the finished account is
// judged before the store is read or written.
int Add(Console& console, Store& store, const ParsedArgs& args) {
  const std::string& user = args.positional[1];
  MailboxAccount account;
  std::string error;
  if (!NewAccount(args, account, error)) return UsageError(console, "account", error);
  if (const int read = ReadMailboxPassword(console, account.password); read != kExitOk) return read;
  const std::string problem = AccountProblem(account);
  if (!problem.empty()) return Stored(console, problem);
  // The limit is one of the user's own settings. It is handed to the store's Add, which answers
  // kErrorOverLimit, so no count is made here.
  SyncSettings settings;
  if (store.syncSettings().Get(user, settings) != S_OK) {
    return Failure(console, "cannot read the sync settings of '" + user + "'");
  }
  const Result added =
      store.accounts().Add(user, account, settings.accountlimit, AddressClaim::kByOperator);
  if (added == kErrorOverLimit) {
    return Failure(console, user + " has " + std::to_string(settings.accountlimit) +
                                " accounts, the account limit (see 'config set')");
  }
  if (added == E_ENTRY_EXISTS) {
    return Failure(console, user + " has an account for " + account.address +
                                " already, or the address is another user's");
  }
  if (added != S_OK) return Failure(console, "cannot store the account");
  console.out << "account " << account.id << " added for " << user << " (" << account.address
              << ")\n";
  return Announce(console, store, user, kAccountKeyword);
}

// Whether --status is all that the command line changes.
bool OnlyStatusGiven(const ParsedArgs& args) {
  // A flag is a further change, be it --default or --password, so either one rules out the status
  // keyword. `data` is passed over because it only says where the store is. `--status 2 --data
  // DIR` gives true; with `--name Work` added it gives false.
  if (args.Value("status") == nullptr || !args.flags.empty()) return false;
  for (const auto& [name, value] : args.values) {
    if (name != "status" && name != "data") return false;
  }
  return true;
}

// Loads the stored account, lays the options over it and writes the whole record back, so a field
// without an option keeps its value. The password changes only with --password. A command line
// without options still writes the account back and announces it.
int Change(Console& console, Store& store, const ParsedArgs& args, std::int64_t id) {
  const std::string& user = args.positional[1];
  MailboxAccount account;
  const Result found = store.accounts().Find(user, id, account);
  if (found == kErrorNoSuchEntry) {
    return Failure(console, user + " has no account " + std::to_string(id));
  }
  if (found != S_OK) return Failure(console, "cannot read the account");
  std::string error;
  if (!ApplyOptions(args, account, error)) return UsageError(console, "account", error);
  if (args.Flag("password")) {
    if (const int read = ReadMailboxPassword(console, account.password); read != kExitOk) {
      return read;
    }
  }
  // Judges the merged account rather than the options alone, so a problem in a field that was
  // already stored can stop the change as well.
  const std::string problem = AccountProblem(account);
  if (!problem.empty()) return Stored(console, problem);
  if (store.accounts().Replace(user, account) != S_OK) {
    return Failure(console, "cannot store the account");
  }
  console.out << "account " << id << " of " << user << " changed\n";
  return Announce(console, store, user,
                  OnlyStatusGiven(args) ? kAccountStatusKeyword : kAccountKeyword);
}

// Makes no look-up first: the store's answer itself tells an unknown ID from a removal that
// failed.
int Remove(Console& console, Store& store, const std::string& user, std::int64_t id) {
  const Result removed = store.accounts().Remove(user, id);
  if (removed == kErrorNoSuchEntry) {
    return Failure(console, user + " has no account " + std::to_string(id));
  }
  if (removed != S_OK) return Failure(console, "cannot remove the account");
  console.out << "account " << id << " of " << user << " removed\n";
  return Announce(console, store, user, kAccountKeyword);
}

// Gives "pop.example.org:995 ssl", or the same without " ssl" for a plain connection.
std::string Server(const std::string& host, int port, bool ssl) {
  return host + ":" + std::to_string(port) + (ssl ? " ssl" : "");
}

// Every value but the password.
int List(Console& console, Store& store, const std::string& user) {
  std::vector<MailboxAccount> accounts;
  if (store.accounts().List(user, accounts) != S_OK) {
    return Failure(console, "cannot read the accounts");
  }
  // Address, name, sender and login go through ShortText, which cuts them and replaces control
  // characters, so a line break inside a name cannot split the account's line.
  for (const MailboxAccount& a : accounts) {
    console.out << a.id << " " << ShortText(a.address) << " name \"" << ShortText(a.name)
                << "\" sender \"" << ShortText(a.displayName) << "\" login \"" << ShortText(a.login)
                << "\" " << (a.protocol == kImap ? "IMAP " : "POP3 ")
                << Server(a.receive, a.receivePort, a.receiveSsl) << ", SMTP "
                << Server(a.send, a.sendPort, a.sendSsl)
                << (a.mailboxType == kPublicMailbox ? ", public " + std::to_string(a.mailboxId)
                                                    : std::string())
                << (a.isDefault ? ", default" : "") << ", status " << a.status
                << (a.owned ? "" : ", address not proven: cannot send") << "\n";
  }
  // Having no accounts is a normal answer, not a failure: the exit code stays kExitOk.
  if (accounts.empty()) console.out << user << " has no mailbox accounts\n";
  return kExitOk;
}

// RunStoreCommand has applied the server settings by now, so the list reflects the operator's
// file.
int Providers(Console& console) {
  for (const MailProvider& p : MailProviders()) {
    console.out << p.id << " " << p.domain << " " << (p.protocol == kImap ? "IMAP " : "POP3 ")
                << Server(p.receive, p.receivePort, p.receiveSsl) << ", SMTP "
                << Server(p.send, p.sendPort, p.sendSsl) << "\n";
  }
  return kExitOk;
}

// Establishes what Run takes for granted: a known verb, a valid USER at index 1 and the exact
// number of words. `providers` is settled first because it has no USER.
int Check(Console& console, const ParsedArgs& args) {
  // With no words at all the verb is empty and ends in the "expected add, change..." error below.
  const std::string verb = args.positional.empty() ? std::string() : args.positional[0];
  if (verb == "providers") {
    return args.positional.size() == 1 ? kExitOk
                                       : UsageError(console, "account", "providers takes no USER");
  }
  if (verb != "add" && verb != "change" && verb != "remove" && verb != "list") {
    return UsageError(console, "account", "expected add, change, remove, list or providers");
  }
  if (verb == "add" && args.Flag("password")) {
    return UsageError(console, "account",
                      "add always asks for the password (or reads it from standard input); "
                      "drop --password");
  }
  // Comes before the word count, so a bare `account list` is told that USER is missing.
  if (const int user = CheckUserWord(console, "account", args, 1); user != kExitOk) return user;
  // The verb itself is counted: `list ann` is 2 words, `remove ann 7` is 3.
  const std::size_t words = verb == "list" ? 2 : 3;
  if (args.positional.size() != words) {
    const char* what = verb == "list"  ? "list takes USER only"
                       : verb == "add" ? "add needs USER ADDRESS"
                                       : "needs USER ID";
    return UsageError(console, "account", what);
  }
  const bool takesOptions = verb == "add" || verb == "change";
  // --data is itself one of the values, hence the allowance of one. `list ann --data DIR --name x`
  // holds two and is refused.
  if (!takesOptions && (args.values.size() > 1 || !args.flags.empty())) {
    return UsageError(console, "account", verb + " takes no options but --data");
  }
  return kExitOk;
}

// Indexes the words without testing their number, which Check has done. `providers` is answered
// before RequireUser because there is no user to look up.
int Run(Console& console, Store& store, const ParsedArgs& args) {
  const std::string& verb = args.positional[0];
  if (verb == "providers") return Providers(console);
  const std::string& user = args.positional[1];
  if (const int known = RequireUser(console, store, user); known != kExitOk) return known;
  if (verb == "list") return List(console, store, user);
  if (verb == "add") return Add(console, store, args);
  std::int64_t id = 0;
  // ParseIdWord overwrites this when the word is not an ID.
  int wrong = kExitUsage;
  if (!ParseIdWord(console, "account", args.positional[2], id, wrong)) return wrong;
  // Check let only five verbs through and three have returned above, so anything but change is
  // remove here.
  return verb == "change" ? Change(console, store, args, id) : Remove(console, store, user, id);
}

}  // namespace

int RunAccount(const std::vector<std::string>& args, Console& console) {
  return RunStoreCommand(args, console, {"account", kHelp, kOptions, &Check, &Run});
}

}  // namespace orv::service
