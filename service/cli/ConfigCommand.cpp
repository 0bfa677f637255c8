#include "service/cli/ConfigCommand.h"

#include <ostream>

#include "service/cli/CommandSupport.h"
#include "service/families/Keywords.h"

namespace orv::service {
namespace {

constexpr const char* kHelp = R"(Usage: orvantide-service config show USER --data DIR
       orvantide-service config set USER KEY=VALUE... --data DIR

The sync settings the service keeps for USER. Keys:
  allday        1: push all day; 0: only from starttime to endtime
  starttime     minutes after midnight, 0 to 1439 (540 is 09:00)
  endtime       minutes after midnight, 0 to 1439
  weekday       working days, 0 to 127: 64 Sunday, 32 Monday ... 1 Saturday
  pushtype      a number the client keeps
  filtertype    0 no filtering, 1 black list, 2 white list
  validtime     which mail is delivered: 1 a day, 2 three days, 3 a week, 4 all
  download      1 headers, 2 headers and the start of the body, 3 whole mail
  spacing       a number the client keeps
  accountlimit  how many mailbox accounts the user may have, 1 to 100
show also prints userverified, the user's verification mark.
)";

// Applies the KEY=VALUE words; false with `error` set.
bool Apply(const ParsedArgs& args, SyncSettings& settings, std::string& error) {
  for (std::size_t i = 2; i < args.positional.size(); ++i) {
    std::string name;
    std::string value;
    if (!SplitAssignment(args.positional[i], name, value)) {
      error = "'" + ShortText(args.positional[i]) + "' is not KEY=VALUE";
      return false;
    }
    const SyncSettingKey* key = FindSyncSettingKey(name);
    if (key == nullptr) {
      error = "unknown key '" + ShortText(name) + "' (see --help)";
      return false;
    }
    if (!ParseSyncSetting(*key, value, settings.*key->member)) {
      error = name + " is a number from " + SyncSettingRange(*key);
      return false;
    }
  }
  return true;
}

int Check(Console& console, const ParsedArgs& args) {
  const std::string verb = args.positional.empty() ? std::string() : args.positional[0];
  if (verb != "show" && verb != "set") return UsageError(console, "config", "expected show or set");
  if (const int user = CheckUserWord(console, "config", args, 1); user != kExitOk) return user;
  if (verb == "show" && args.positional.size() != 2) {
    return UsageError(console, "config", "show takes USER only");
  }
  if (verb == "set" && args.positional.size() < 3) {
    return UsageError(console, "config", "set needs KEY=VALUE");
  }
  SyncSettings ignored;
  std::string error;
  if (!Apply(args, ignored, error)) return UsageError(console, "config", error);
  return kExitOk;
}

int Show(Console& console, Store& store, const std::string& user) {
  SyncSettings settings;
  UserRecord record;
  if (store.syncSettings().Get(user, settings) != S_OK ||
      store.users().Find(user, record) != S_OK) {
    return Failure(console, "cannot read the sync settings of '" + user + "'");
  }
  for (const SyncSettingKey& key : SyncSettingKeys()) {
    console.out << key.name << "=" << settings.*key.member << "\n";
  }
  console.out << "userverified=" << (record.verified ? 1 : 0) << "\n";
  return kExitOk;
}

int Run(Console& console, Store& store, const ParsedArgs& args) {
  const std::string& user = args.positional[1];
  if (const int known = RequireUser(console, store, user); known != kExitOk) return known;
  if (args.positional[0] == "show") return Show(console, store, user);
  SyncSettings settings;
  std::string error;
  if (store.syncSettings().Get(user, settings) != S_OK) {
    return Failure(console, "cannot read the sync settings of '" + user + "'");
  }
  Apply(args, settings, error);
  if (store.syncSettings().Put(user, settings) != S_OK) {
    return Failure(console, "cannot store the sync settings of '" + user + "'");
  }
  console.out << "sync settings of " << user << " changed\n";
  return Announce(console, store, user, kConfigurationKeyword);
}

}  // namespace

int RunConfig(const std::vector<std::string>& args, Console& console) {
  return RunStoreCommand(args, console, {"config", kHelp, {}, &Check, &Run});
}

}  // namespace orv::service
