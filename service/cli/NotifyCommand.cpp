#include "service/cli/NotifyCommand.h"

#include <ostream>

#include "service/families/Keywords.h"

namespace orv::service {
namespace {

const std::vector<OptionSpec> kSpecs = {{"data", true}};

std::string Help() {
  return "Usage: orvantide-service notify NAME KEYWORD --data DIR\n\n"
         "Makes KEYWORD pending for the user's next Noop and writes it to the user's\n"
         "open push tunnels. KEYWORD (any case) is one of:\n  " +
         KeywordList() + "\n";
}

}  // namespace

int RunNotify(const std::vector<std::string>& args, Console& console) {
  ParsedArgs parsed;
  std::string error;
  if (!ParseArgs(args, kSpecs, parsed, error)) return UsageError(console, "notify", error);
  if (parsed.help) {
    console.out << Help();
    return kExitOk;
  }
  if (parsed.positional.size() != 2) return UsageError(console, "notify", "expected NAME KEYWORD");
  std::string keyword;
  if (!CanonicalKeyword(parsed.positional[1], keyword)) {
    return UsageError(
        console, "notify",
        "unknown keyword '" + parsed.positional[1] + "' (one of " + KeywordList() + ")");
  }
  std::unique_ptr<Store> store;
  const int opened = OpenStore(console, "notify", parsed, store);
  if (opened != kExitOk) return opened;
  const std::string& name = parsed.positional[0];
  UserRecord user;
  const Result found = store->users().Find(name, user);
  if (found == E_UNKNOWN_USER) return Failure(console, "no user '" + name + "'");
  if (found != S_OK || store->notices().Notify(name, keyword) != S_OK) {
    return Failure(console, "cannot record the notice for '" + name + "'");
  }
  console.out << keyword << " noted for " << name << "\n";
  return kExitOk;
}

}  // namespace orv::service
