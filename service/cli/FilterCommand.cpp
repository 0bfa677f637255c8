#include "service/cli/FilterCommand.h"

#include <ostream>

#include "service/base/ServiceCodes.h"
#include "service/cli/CommandSupport.h"
#include "service/families/Keywords.h"
#include "service/gateway/GatewayStore.h"

namespace orv::service {
namespace {

constexpr const char* kHelp =
    R"(Usage: orvantide-service filter add USER ADDRESS --data DIR [--type black|white]
       orvantide-service filter remove USER ID --data DIR
       orvantide-service filter list USER --data DIR
       orvantide-service filter held USER --data DIR

The sender addresses on USER's black list (the default) or white list. An
address stands on one list at most once, whatever its case. With USER's
filter type set to the black list (config set USER filtertype=1) mail from
its addresses is held back, with the white list (filtertype=2) all mail
but mail from its addresses; held mail is never pushed, and "held" lists it.
)";

int TypeOf(const ParsedArgs& args) {
  const std::string* type = args.Value("type");
  if (type == nullptr || *type == "black") return kBlackList;
  return *type == "white" ? kWhiteList : 0;
}

int Check(Console& console, const ParsedArgs& args) {
  const std::string verb = args.positional.empty() ? std::string() : args.positional[0];
  if (verb != "add" && verb != "remove" && verb != "list" && verb != "held") {
    return UsageError(console, "filter", "expected add, remove, list or held");
  }
  const bool userOnly = verb == "list" || verb == "held";
  if (const int user = CheckUserWord(console, "filter", args, 1); user != kExitOk) return user;
  if (args.positional.size() != (userOnly ? 2u : 3u)) {
    return UsageError(console, "filter",
                      userOnly        ? verb + " takes USER only"
                      : verb == "add" ? "add needs USER ADDRESS"
                                      : "remove needs USER ID");
  }
  if (args.Value("type") != nullptr && verb != "add") {
    return UsageError(console, "filter", "--type belongs to add");
  }
  if (TypeOf(args) == 0) return UsageError(console, "filter", "--type is black or white");
  if (verb == "add" && !ValidFilter(args.positional[2], kBlackList)) {
    return UsageError(console, "filter", "an address has 1 to 128 bytes and no blanks");
  }
  return kExitOk;
}

int Add(Console& console, Store& store, const std::string& user, const ParsedArgs& args) {
  SenderFilterEntry filter{0, args.positional[2], TypeOf(args)};
  const Result added = store.filters().Add(user, filter);
  if (added == E_ENTRY_EXISTS) {
    return Failure(console, ShortText(filter.address) + " is listed for " + user + " already");
  }
  if (added != S_OK) return Failure(console, "cannot store the filter");
  console.out << "filter " << filter.id << " added for " << user << "\n";
  return Announce(console, store, user, kFilterKeyword);
}

int Remove(Console& console, Store& store, const std::string& user, std::int64_t id) {
  const Result removed = store.filters().Remove(user, id);
  if (removed == kErrorNoSuchEntry) {
    return Failure(console, user + " has no filter " + std::to_string(id));
  }
  if (removed != S_OK) return Failure(console, "cannot remove the filter");
  console.out << "filter " << id << " of " << user << " removed\n";
  return Announce(console, store, user, kFilterKeyword);
}

int List(Console& console, Store& store, const std::string& user) {
  std::vector<SenderFilterEntry> filters;
  if (store.filters().List(user, filters) != S_OK)
    return Failure(console, "cannot read the filters");
  for (const SenderFilterEntry& filter : filters) {
    console.out << filter.id << " " << (filter.type == kWhiteList ? "white " : "black ")
                << ShortText(filter.address) << "\n";
  }
  if (filters.empty()) console.out << user << " has no sender filters\n";
  return kExitOk;
}

// One line per held mail: id, time, sender, subject, where it came from.
int Held(Console& console, const std::string& dataDir, const std::string& user) {
  std::unique_ptr<GatewayStore> gateway;
  std::string error;
  if (GatewayStore::Open(dataDir, gateway, error) != S_OK) return Failure(console, error);
  std::vector<HeldMail> held;
  if (gateway->held().List(user, held) != S_OK) return Failure(console, "cannot read held mail");
  for (const HeldMail& mail : held) {
    console.out << mail.id << " " << ShortText(mail.time) << " " << ShortText(mail.sender) << " "
                << ShortText(mail.subject) << " (" << ShortText(mail.origin) << ")\n";
  }
  if (held.empty()) console.out << "no mail of " << user << " is held back\n";
  return kExitOk;
}

int Run(Console& console, Store& store, const ParsedArgs& args) {
  const std::string& verb = args.positional[0];
  const std::string& user = args.positional[1];
  if (const int known = RequireUser(console, store, user); known != kExitOk) return known;
  if (verb == "list") return List(console, store, user);
  if (verb == "held") return Held(console, *args.Value("data"), user);
  if (verb == "add") return Add(console, store, user, args);
  std::int64_t id = 0;
  int wrong = kExitUsage;
  if (!ParseIdWord(console, "filter", args.positional[2], id, wrong)) return wrong;
  return Remove(console, store, user, id);
}

}  // namespace

int RunFilter(const std::vector<std::string>& args, Console& console) {
  return RunStoreCommand(args, console, {"filter", kHelp, {{"type", true}}, &Check, &Run});
}

}  // namespace orv::service
