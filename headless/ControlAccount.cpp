// The control command of the mailbox account screens: the list, a public
// or a custom mailbox added (with the server settings given, or looked up
// by the service), a change, the removal and the default, each through
// app/AccountEditing with the screens' checks in their order.
#include <optional>

#include "app/AccountEditing.h"
#include "events/Events.h"
#include "headless/ControlHandlers.h"
#include "headless/ControlSupport.h"
#include "headless/ResultText.h"

namespace orv::control {
namespace {

using M = AccountMessage;

// Has no default case, so a compiler that warns about unhandled enumerators can point out a
// message added without a text here.
const char* AccountMessageText(AccountMessage message) {
  switch (message) {
    case M::kAddressEmpty:
      return "the mail address is empty; please enter it";
    case M::kAddressWrong:
      return "the mail address is wrong; please check";
    case M::kPasswordEmpty:
      return "enter the mailbox password (on standard input)";
    case M::kLoginEmpty:
      return "enter the login name (login=NAME)";
    case M::kNameEmpty:
      return "enter the account name (name=TEXT)";
    case M::kYourNameEmpty:
      return "enter your name (your-name=TEXT)";
    case M::kReceiveServerEmpty:
      return "enter the receive server (receive-server=HOST)";
    case M::kSendServerEmpty:
      return "enter the send server (send-server=HOST)";
    case M::kReceivePortEmpty:
      return "enter the receive port (receive-port=1 to 65535)";
    case M::kSendPortEmpty:
      return "enter the send port (send-port=1 to 65535)";
    case M::kServerTypeMissing:
      return "no server type is chosen (type=pop3 or type=imap)";
    case M::kNoSelection:
      return "no mailbox account is chosen: name one by its id or address (see account list)";
    case M::kStatusForbids:
      return "the account's status does not allow this while it is being set up";
    case M::kAlreadyDefault:
      return "the account is the default account already";
    case M::kSubmitted:
      return "the account is submitted";
    case M::kSubmitFailed:
      return "the account could not be submitted";
    case M::kAddFailed:
      return "the account could not be added";
    case M::kRemoved:
      return "the account is removed";
    case M::kRemoveFailed:
      return "the account could not be removed";
    case M::kChanged:
      return "the account is changed";
    case M::kChangeFailed:
      return "the account could not be changed";
    case M::kLookupFailed:
      return "the server settings could not be looked up; give them with account add custom";
    case M::kPublicListFailed:
      return "the public mailboxes could not be fetched; please try again shortly";
    case M::kNone:
      break;
  }
  // Reached for kNone and for a value outside the enumeration. It must not become a null pointer,
  // since Answered builds a std::string from the result.
  return "";
}

// A check's message: a wrong command line when no account was named, else
// a rule of the screen.
Reply Refused(AccountMessage message) {
  return Reply::Failed(message == M::kNoSelection ? kExitUsage : kExitRefused,
                       AccountMessageText(message));
}

// The answer to a posted change, told as its screen tells it.
Reply Answered(const std::optional<Result>& report, AccountOperation operation) {
  // An empty report means the event gave no result at all, so this test has to come before the
  // dereferences below.
  if (!report) return Reply::Failed(kExitNotRunning, "the client is closing");
  // The message depends on both the operation and the result, so success and failure share this
  // lookup. A failure then adds the result's own text in parentheses, as in "the account could not
  // be changed (...)".
  const std::string told = AccountMessageText(ResultMessage(operation, *report));
  if (*report == S_OK) return Reply::Done(told);
  return Reply::Failed(kExitService, told + " (" + ResultText(*report) + ")");
}

// What the words of add and modify give; unset members keep the record's.
struct Typed {
  // Being optional keeps "not typed" apart from "typed as empty": an empty text that reaches a
  // setter counts as set and replaces the record's value.
  std::optional<std::string> login;
  std::optional<std::string> name;
  std::optional<std::string> yourName;
  // 1 for pop3, 2 for imap, as the type key in ServerKeys stores it.
  std::optional<std::int32_t> type;
  std::optional<std::string> receiveServer;
  // Ports stay text here and in ServerInput. The key's setter checks no range; the text goes on to
  // ReadServerSettings as it was typed.
  std::optional<std::string> receivePort;
  std::optional<bool> receiveSsl;
  std::optional<std::string> sendServer;
  std::optional<std::string> sendPort;
  std::optional<bool> sendSsl;

  // Tests whether each member is set, not its value, so receive-ssl=no counts as a typed server
  // setting. The login and the names don't count.
  bool AnyServer() const {
    return type || receiveServer || receivePort || receiveSsl || sendServer || sendPort || sendSsl;
  }
  // `record`'s server settings with the typed ones over them.
  ServerInput Server(const MailAccount& record) const {
    // Starts from the record and replaces only what was typed: with receive-port=995 alone, the
    // type, both hosts, the send port and both SSL flags stay as the record has them.
    ServerInput input = ServerInputOf(record);
    input.type = type.value_or(input.type);
    input.receiveServer = receiveServer.value_or(input.receiveServer);
    input.receivePort = receivePort.value_or(input.receivePort);
    input.receiveSsl = receiveSsl.value_or(input.receiveSsl);
    input.sendServer = sendServer.value_or(input.sendServer);
    input.sendPort = sendPort.value_or(input.sendPort);
    input.sendSsl = sendSsl.value_or(input.sendSsl);
    return input;
  }
};

// One setter serves every text member through the member pointer, which the lambda captures by
// value because it outlives this call. It takes whatever text it is given; checks come later, when
// the account record is filled.
Setting<Typed> TextKey(const char* key, const char* takes, std::optional<std::string> Typed::*to) {
  return {key, takes, [to](const std::string& v, Typed& t) {
            t.*to = v;
            return true;
          }};
}

// A value ParseYesNo does not take returns false before the member is touched, so it stays unset
// rather than becoming false.
Setting<Typed> FlagKey(const char* key, std::optional<bool> Typed::*to) {
  return {key, "yes or no", [to](const std::string& v, Typed& t) {
            bool on = false;
            if (!ParseYesNo(v, on)) return false;
            t.*to = on;
            return true;
          }};
}

// Returned by value, so each caller gets a fresh vector and may move the entries out of it.
std::vector<Setting<Typed>> ServerKeys() {
  return {
      {"type", "pop3 or imap",
       [](const std::string& v, Typed& t) {
         // Only these exact lower-case words pass ("IMAP" is refused), so the next line can take
         // anything that is not pop3 as imap.
         if (v != "pop3" && v != "imap") return false;
         t.type = v == "pop3" ? 1 : 2;
         return true;
       }},
      TextKey("receive-server", "a host name", &Typed::receiveServer),
      TextKey("receive-port", "a port (1 to 65535)", &Typed::receivePort),
      FlagKey("receive-ssl", &Typed::receiveSsl),
      TextKey("send-server", "a host name", &Typed::sendServer),
      TextKey("send-port", "a port (1 to 65535)", &Typed::sendPort),
      FlagKey("send-ssl", &Typed::sendSsl),
  };
}

// Built on the first call and then shared by reference. The public mailbox takes no other key, and
// CustomKeys copies this list as its start.
const std::vector<Setting<Typed>>& LoginKeys() {
  static const std::vector<Setting<Typed>> keys = {
      TextKey("login", "the login name", &Typed::login)};
  return keys;
}

const std::vector<Setting<Typed>>& CustomKeys() {
  // The lambda runs once, when the static is first initialised. The login list is copied, not
  // moved, because LoginKeys keeps its own for later calls.
  static const std::vector<Setting<Typed>> keys = [] {
    std::vector<Setting<Typed>> all = LoginKeys();
    for (Setting<Typed>& key : ServerKeys()) all.push_back(std::move(key));
    return all;
  }();
  return keys;
}

// Holds no login key, so a modify can change the names and the servers but has no word for the
// login.
const std::vector<Setting<Typed>>& ModifyKeys() {
  static const std::vector<Setting<Typed>> keys = [] {
    std::vector<Setting<Typed>> all = {TextKey("name", "the account name", &Typed::name),
                                       TextKey("your-name", "your name", &Typed::yourName)};
    for (Setting<Typed>& key : ServerKeys()) all.push_back(std::move(key));
    return all;
  }();
  return keys;
}

// The KEY=VALUE words from `first` on; none is fine.
std::optional<Reply> ReadTyped(const std::vector<std::string>& words, std::size_t first,
                               const std::vector<Setting<Typed>>& keys, Typed& typed) {
  // Without this test, a command line shorter than `first` would form an iterator past the end. An
  // empty optional tells the caller to go on; a Reply is the refusal to hand back.
  if (words.size() <= first) return std::nullopt;
  return ApplySettings({words.begin() + static_cast<std::ptrdiff_t>(first), words.end()}, keys,
                       typed);
}

// Only the first input line is the password. With no input it is empty, which the add commands
// pass on to the filling functions and Modify takes as "unchanged".
std::string Password(const Arguments& arguments) {
  return arguments.input.empty() ? std::string() : arguments.input.front();
}

// The account named by its id or its address; null when there is none.
const MailAccount* Named(const SettingsData& settings, const std::string& name) {
  // The id is tried over all accounts before any address, so a name that fits both picks the
  // account with that id. Addresses are compared exactly, including case, and the first match
  // wins.
  if (const MailAccount* byId = settings.FindAccount(name)) return byId;
  for (const MailAccount& account : settings.accounts) {
    if (account.address == name) return &account;
  }
  return nullptr;
}

// The list prints the number beside this text, so a status that reads "unknown" can still be told
// apart.
const char* StatusMeaning(std::int32_t status) {
  switch (status) {
    case 0:
      return "working";
    case 1:
      return "being set up";
    case 2:
    case 3:
      return "a fault of the mailbox";
    default:
      return "unknown";
  }
}

// For example, host mail.example, port 995 with SSL gives "mail.example:995 ssl"; without SSL the
// last word is left off.
std::string ServerText(const std::string& host, std::int32_t port, bool ssl) {
  return host + ":" + std::to_string(port) + (ssl ? " ssl" : "");
}

// Replies say true or false, while the flags on the command line are typed as yes or no.
Reply::Value FlagValue(std::string key, bool on) {
  return Reply::Value{std::move(key), on ? "true" : "false", false, ""};
}

Reply List(Context& context) {
  // Copies the accounts in one statement, so the rows are built from a private vector and not from
  // the shared settings.
  const std::vector<MailAccount> accounts = context.app().GetSettings().Lock()->accounts;
  Reply reply = Reply::Done(accounts.empty() ? "no mailbox account is set up" : "");
  // In these rows a type other than 2 shows as POP3, and a mailbox type other than kPublicMailbox
  // shows as custom.
  for (const MailAccount& a : accounts) {
    reply.AddRow(
        {Reply::TextValue("id", a.identity), Reply::TextValue("address", a.address),
         Reply::NumberValue("status", a.status), Reply::TextValue("state", StatusMeaning(a.status)),
         FlagValue("default", a.isDefault),
         Reply::TextValue("kind", a.mailboxType == kPublicMailbox ? "public" : "custom"),
         Reply::TextValue("type", a.type == 2 ? "IMAP" : "POP3"),
         Reply::TextValue("receive", ServerText(a.receiveServer, a.receivePort, a.receiveSsl)),
         Reply::TextValue("send", ServerText(a.sendServer, a.sendPort, a.sendSsl))});
  }
  return reply;
}

// account add public MAILBOX-ID login=NAME: the mailbox from the service's
// list, fetched first as the public mailbox step fetches it.
Reply AddPublic(Context& context, const Arguments& arguments) {
  const std::vector<std::string>& words = arguments.words;
  // The words are add, public, the mailbox id, then the keys from index 3. The count is checked
  // before words[2] is read below.
  if (words.size() < 3) return UsageReply("expected account add public MAILBOX-ID login=NAME");
  Typed typed;
  // Read before the fetch, so a mistyped key is refused without asking the service.
  if (auto wrong = ReadTyped(words, 3, LoginKeys(), typed)) return *wrong;
  const auto listed = context.RunEvent(
      [](WindowHandle window) { return std::make_unique<EventFetchMailBox>(window); });
  // Going on needs a fetch that succeeded, because the id is looked for in the list held by the
  // settings.
  if (!listed || *listed != S_OK) return Answered(listed, AccountOperation::kPublicList);
  Settings& settings = context.app().GetSettings();
  std::optional<PublicMailbox> chosen;
  for (const PublicMailbox& mailbox : settings.Lock()->publicMailboxes) {
    // Copies the entry and does not stop, so if an id occurred twice the last one would be used.
    if (mailbox.identity == words[2]) chosen = mailbox;
  }
  if (!chosen) {
    return UsageReply("the service offers no public mailbox " + words[2] +
                      " (see public-mailboxes)");
  }
  MailAccount record = NewAccountRecord();
  const AccountMessage filled =
      FillPublicAccount(&*chosen, typed.login.value_or(""), Password(arguments), record);
  if (filled != M::kNone) return Refused(filled);
  AccountStep step = CreateAccount(*settings.Lock(), record, kPublicMailbox, 0);
  return Answered(RunBuiltEvent(context, std::move(step.event)), AccountOperation::kCreate);
}

// account add custom ADDRESS login=NAME [server keys]; account add
// --lookup ADDRESS [login=NAME] [server keys]: the servers the service
// proposes for the address, the typed ones over them.
Reply AddCustom(Context& context, const Arguments& arguments, bool lookup) {
  const std::vector<std::string>& words = arguments.words;
  if (words.size() < 3) {
    return UsageReply(lookup ? "expected account add --lookup ADDRESS [KEY=VALUE...]"
                             : "expected account add custom ADDRESS login=NAME [KEY=VALUE...]");
  }
  Typed typed;
  if (auto wrong = ReadTyped(words, 3, CustomKeys(), typed)) return *wrong;
  const std::string& address = words[2];
  const std::string password = Password(arguments);
  Settings& settings = context.app().GetSettings();
  // The record is filled in stages: the lookup, then the address, login and password, then the
  // typed servers. Each stage may overwrite the one before, so their order decides that typed
  // values win. Without a typed login, the one already in the record is passed on.
  MailAccount record = NewAccountRecord();
  if (lookup) {
    AccountStep step = LookUpServerSettings(address, 0);
    // A step without an event has nothing to run; its message says why.
    if (step.event == nullptr) return Refused(step.message);
    const auto looked = RunBuiltEvent(context, std::move(step.event));
    if (!looked || *looked != S_OK) return Answered(looked, AccountOperation::kLookup);
    // Has to follow a successful lookup event, since it fills the record from the settings and is
    // given no other result of the lookup.
    FillFromLookup(*settings.Lock(), address, typed.login.value_or(""), password, record);
  }
  // The custom step's fields: as the lookup filled them, or as typed.
  const AccountMessage taken = FillCustomAccount(
      lookup ? record.address : address, typed.login.value_or(record.login), password, record);
  if (taken != M::kNone) return Refused(taken);
  // Skipped when no server key was typed, which leaves the servers as the lookup or the new record
  // set them. With --lookup and only receive-port=993, the proposed servers stay and just that
  // port differs.
  if (typed.AnyServer()) {
    const AccountMessage read = ReadServerSettings(typed.Server(record), record);
    if (read != M::kNone) return Refused(read);
  }
  // The temporary from Lock() ends with this statement, so it is gone before the event is run
  // below.
  AccountStep step = CreateAccount(*settings.Lock(), record, kCustomMailbox, 0);
  if (step.event == nullptr) return Refused(step.message);
  // The operation passed here only selects the wording of the answer; the event is the same with
  // or without typed servers.
  return Answered(
      RunBuiltEvent(context, std::move(step.event)),
      typed.AnyServer() ? AccountOperation::kCreateFromServerStep : AccountOperation::kCreate);
}

Reply Add(Context& context, const Arguments& arguments) {
  const std::vector<std::string>& words = arguments.words;
  // A bare "account add" gives an empty kind, which matches no branch and ends in the usage reply.
  const std::string kind = words.size() > 1 ? words[1] : "";
  if (kind == "public") return AddPublic(context, arguments);
  if (kind == "custom" || kind == "--lookup")
    return AddCustom(context, arguments, kind != "custom");
  return UsageReply("expected account add public, account add custom or account add --lookup");
}

// account modify ACCOUNT [KEY=VALUE...]: the password from standard input
// (none typed: unchanged), the names, and a custom mailbox's servers.
Reply Modify(Context& context, const Arguments& arguments) {
  const std::vector<std::string>& words = arguments.words;
  if (words.size() < 2) return UsageReply("expected account modify ACCOUNT [KEY=VALUE...]");
  Typed typed;
  if (auto wrong = ReadTyped(words, 2, ModifyKeys(), typed)) return *wrong;
  Settings& settings = context.app().GetSettings();
  std::optional<MailAccount> chosen;
  if (const MailAccount* named = Named(*settings.Lock(), words[1])) chosen = *named;
  // A null pointer stands for "no such account". The dereference below relies on CheckChangeable
  // answering null with a message other than kNone.
  if (const AccountMessage checked = CheckChangeable(chosen ? &*chosen : nullptr);
      checked != M::kNone) {
    return Refused(checked);
  }
  // Refers to the local copy, so the edits below reach the settings only through the event built
  // by ModifyAccount; an early return drops them.
  MailAccount& record = *chosen;
  // Can only be tested once the account is found, because the words alone don't tell a public
  // mailbox from a custom one.
  if (typed.AnyServer() && record.mailboxType == kPublicMailbox) {
    return UsageReply("a public mailbox uses the service's servers; it takes no server settings");
  }
  // Empty input keeps the stored password, so this command cannot set an empty one.
  if (const std::string password = Password(arguments); !password.empty()) {
    record.password = password;
  }
  // Two different fields: name= goes to the record's name, your-name= to its displayName.
  record.name = typed.name.value_or(record.name);
  record.displayName = typed.yourName.value_or(record.displayName);
  if (typed.AnyServer()) {
    const AccountMessage read = ReadServerSettings(typed.Server(record), record);
    if (read != M::kNone) return Refused(read);
  }
  AccountStep step = ModifyAccount(*settings.Lock(), record, 0);
  // No event has two meanings here: with kNone the record brings no change, which is reported as
  // success; with another message the change was refused.
  if (step.event == nullptr) {
    return step.message == M::kNone ? Reply::Done("nothing changed") : Refused(step.message);
  }
  return Answered(RunBuiltEvent(context, std::move(step.event)), AccountOperation::kChange);
}

// account remove ACCOUNT, account default ACCOUNT.
Reply RemoveOrDefault(Context& context, const Arguments& arguments, bool remove) {
  const std::vector<std::string>& words = arguments.words;
  // Reading words[0] needs no check, since RunAccount comes here only after matching it as the
  // verb.
  if (words.size() != 2) return UsageReply("expected account " + words[0] + " ACCOUNT");
  std::optional<MailAccount> chosen;
  if (const MailAccount* named = Named(*context.app().GetSettings().Lock(), words[1])) {
    chosen = *named;
  }
  // Null when no account matched; the step functions take that case themselves, and their message
  // becomes the refusal below.
  const MailAccount* account = chosen ? &*chosen : nullptr;
  AccountStep step = remove ? RemoveAccount(account, 0) : MakeDefaultAccount(account, 0);
  if (step.event == nullptr) return Refused(step.message);
  // Making an account the default is answered with the texts of an ordinary change, as it has no
  // operation of its own here.
  return Answered(RunBuiltEvent(context, std::move(step.event)),
                  remove ? AccountOperation::kRemove : AccountOperation::kChange);
}

}  // namespace

Reply RunAccount(Context& context, const Arguments& arguments) {
  const std::vector<std::string>& words = arguments.words;
  // The verb stays in words[0] for the handlers, so their counts and indexes include it. An empty
  // command line falls through to the usage reply at the end.
  const std::string verb = words.empty() ? "" : words[0];
  if (verb == "list") {
    if (words.size() != 1) return UsageReply("account list takes no arguments");
    return List(context);
  }
  if (verb == "add") return Add(context, arguments);
  if (verb == "modify") return Modify(context, arguments);
  if (verb == "remove" || verb == "default") {
    return RemoveOrDefault(context, arguments, verb == "remove");
  }
  return UsageReply("expected list, add, modify, remove or default");
}

}  // namespace orv::control
