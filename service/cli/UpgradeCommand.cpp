#include "service/cli/UpgradeCommand.h"

#include <ostream>

#include "platform/UrlText.h"

namespace orv::service {
namespace {

constexpr const char* kHelp = R"(Usage: orvantide-service upgrade set URL --data DIR [--must]
       orvantide-service upgrade clear --data DIR
       orvantide-service upgrade show --data DIR

set announces a new client version at URL (http or https) in every answer
to Profile; --must makes it a mandatory upgrade. clear withdraws it.
)";

constexpr std::size_t kMaxUrlBytes = 1024;

const std::vector<OptionSpec> kSpecs = {{"data", true}, {"must", false}};

int Show(Console& console, Store& store) {
  UpgradeOffer offer;
  bool configured = false;
  if (store.config().GetUpgrade(offer, configured) != S_OK) {
    return Failure(console, "cannot read the upgrade");
  }
  if (!configured) {
    console.out << "no upgrade announced\n";
  } else {
    console.out << offer.url << (offer.must ? " (mandatory)\n" : " (optional)\n");
  }
  return kExitOk;
}

int Set(Console& console, Store& store, const ParsedArgs& args) {
  const UpgradeOffer offer{args.positional[1], args.Flag("must")};
  const std::string& url = offer.url;
  if (store.config().SetUpgrade(offer) != S_OK) return Failure(console, "cannot store the upgrade");
  console.out << "upgrade announced: " << url << (offer.must ? " (mandatory)\n" : " (optional)\n");
  return kExitOk;
}

// Checks the words after "upgrade" before the store is opened.
int CheckVerb(Console& console, const ParsedArgs& args) {
  const std::string verb = args.positional.empty() ? std::string() : args.positional[0];
  if (verb != "set" && verb != "clear" && verb != "show") {
    return UsageError(console, "upgrade", "expected set, clear or show");
  }
  if (args.Flag("must") && verb != "set") {
    return UsageError(console, "upgrade", "--must belongs to set");
  }
  if (verb != "set") {
    return args.positional.size() == 1 ? kExitOk
                                       : UsageError(console, "upgrade", verb + " takes no URL");
  }
  if (args.positional.size() != 2) return UsageError(console, "upgrade", "set needs one URL");
  if (!ValidUpgradeUrl(args.positional[1])) {
    return UsageError(console, "upgrade",
                      "'" + args.positional[1] + "' is not an http or https URL");
  }
  return kExitOk;
}

int RunVerb(Console& console, Store& store, const ParsedArgs& args) {
  const std::string& verb = args.positional[0];
  if (verb == "set") return Set(console, store, args);
  if (verb == "show") return Show(console, store);
  if (store.config().ClearUpgrade() != S_OK) return Failure(console, "cannot clear the upgrade");
  console.out << "upgrade withdrawn\n";
  return kExitOk;
}

}  // namespace

bool ValidUpgradeUrl(const std::string& url) {
  return IsWebUrl(url, WebSchemes::kHttpOrHttps, kMaxUrlBytes);
}

int RunUpgrade(const std::vector<std::string>& args, Console& console) {
  ParsedArgs parsed;
  std::string error;
  if (!ParseArgs(args, kSpecs, parsed, error)) return UsageError(console, "upgrade", error);
  if (parsed.help) {
    console.out << kHelp;
    return kExitOk;
  }
  const int checked = CheckVerb(console, parsed);
  if (checked != kExitOk) return checked;
  std::unique_ptr<Store> store;
  const int opened = OpenStore(console, "upgrade", parsed, store);
  if (opened != kExitOk) return opened;
  return RunVerb(console, *store, parsed);
}

}  // namespace orv::service
