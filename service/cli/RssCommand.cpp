#include "service/cli/RssCommand.h"

#include <map>
#include <ostream>

#include "service/base/ServiceCodes.h"
#include "service/cli/CommandSupport.h"
#include "service/families/Keywords.h"
#include "service/families/SubscriptionFamily.h"

namespace orv::service {
namespace {

constexpr const char* kHelp = R"(Usage: orvantide-service rss list [USER] --data DIR
       orvantide-service rss add-category NAME --data DIR [--parent ID]
       orvantide-service rss add-feed NAME URL --parent ID --data DIR
       orvantide-service rss remove ID --data DIR
       orvantide-service rss limit USER N --data DIR

The RSS catalogue: categories (nested at most 4 deep) holding feeds. The
category 1 ("自定义") holds the feeds each user added of their own; only
their owner sees them. list shows the catalogue, with USER that user's own
feeds and subscriptions ("*"). remove takes what lies below the item with
it. limit sets how many feeds USER may subscribe (default 10); the client is
answered 424 beyond it.
)";

int CheckCount(Console& console, const ParsedArgs& args, std::size_t words, const char* usage) {
  return args.positional.size() == words ? kExitOk : UsageError(console, "rss", usage);
}

int Check(Console& console, const ParsedArgs& args) {
  const std::string verb = args.positional.empty() ? std::string() : args.positional[0];
  if (args.Value("parent") != nullptr && verb != "add-category" && verb != "add-feed") {
    return UsageError(console, "rss", "--parent belongs to add-category and add-feed");
  }
  if (verb == "list") {
    if (args.positional.size() == 1) return kExitOk;
    if (const int user = CheckUserWord(console, "rss", args, 1); user != kExitOk) return user;
    return CheckCount(console, args, 2, "list takes at most a USER");
  }
  if (verb == "add-category" || verb == "add-feed") {
    const bool feed = verb == "add-feed";
    if (const int count = CheckCount(console, args, feed ? 3 : 2,
                                     feed ? "add-feed needs NAME URL" : "add-category needs NAME");
        count != kExitOk) {
      return count;
    }
    if (!ValidFeedName(args.positional[1])) {
      return UsageError(console, "rss", "a name has 1 to 128 bytes and no control characters");
    }
    if (feed && !ValidFeedAddress(args.positional[2])) {
      return UsageError(console, "rss", "a feed's URL is http or https");
    }
    if (feed && args.Value("parent") == nullptr) {
      return UsageError(console, "rss", "add-feed needs --parent ID");
    }
    return kExitOk;
  }
  if (verb == "remove") return CheckCount(console, args, 2, "remove needs one ID");
  if (verb == "limit") {
    if (const int user = CheckUserWord(console, "rss", args, 1); user != kExitOk) return user;
    return CheckCount(console, args, 3, "limit needs USER N");
  }
  return UsageError(console, "rss", "expected list, add-category, add-feed, remove or limit");
}

void ListBelow(Console& console, const std::map<std::int64_t, std::vector<RssItem>>& children,
               std::int64_t parent, int depth) {
  const auto found = children.find(parent);
  if (found == children.end() || depth > kMaxCategoryDepth + 1) return;
  for (const RssItem& item : found->second) {
    console.out << std::string(2 * depth, ' ') << item.id << " "
                << (item.category ? "category " : "feed ") << ShortText(item.name)
                << (item.category ? "" : " " + ShortText(item.address))
                << (item.subscribed ? " *" : "") << "\n";
    ListBelow(console, children, item.id, depth + 1);
  }
}

int List(Console& console, Store& store, const ParsedArgs& args) {
  const std::string user = args.positional.size() > 1 ? args.positional[1] : std::string();
  if (!user.empty()) {
    if (const int known = RequireUser(console, store, user); known != kExitOk) return known;
  }
  std::vector<RssItem> items;
  if (store.rss().Items(user, items) != S_OK) return Failure(console, "cannot read the catalogue");
  std::map<std::int64_t, std::vector<RssItem>> children;
  for (RssItem& item : items) children[item.parent].push_back(std::move(item));
  ListBelow(console, children, 0, 0);
  return kExitOk;
}

int Add(Console& console, Store& store, const ParsedArgs& args) {
  RssItem item;
  item.category = args.positional[0] == "add-category";
  item.name = args.positional[1];
  if (!item.category) item.address = args.positional[2];
  if (const std::string* parent = args.Value("parent")) {
    int wrong = kExitUsage;
    if (!ParseIdWord(console, "rss", *parent, item.parent, wrong)) return wrong;
  }
  const Result added = store.rss().AddToCatalogue(item);
  if (added == kErrorNoSuchEntry) {
    return Failure(console,
                   "--parent names no category that can take it (the custom category 1 "
                   "holds the users' own feeds; categories nest at most 4 deep)");
  }
  if (added != S_OK) return Failure(console, "cannot store the item");
  console.out << (item.category ? "category " : "feed ") << item.id << " added\n";
  return AnnounceToAll(console, store, kRssKeyword);
}

int Remove(Console& console, Store& store, const ParsedArgs& args) {
  std::int64_t id = 0;
  int wrong = kExitUsage;
  if (!ParseIdWord(console, "rss", args.positional[1], id, wrong)) return wrong;
  std::string owner;
  const Result removed = store.rss().Remove(id, owner);
  if (removed == kErrorNoSuchEntry) {
    return Failure(console, id == kCustomCategory ? "the custom category 1 stays"
                                                  : "no item " + std::to_string(id));
  }
  if (removed != S_OK) return Failure(console, "cannot remove the item");
  console.out << "item " << id << " removed\n";
  return owner.empty() ? AnnounceToAll(console, store, kRssKeyword)
                       : Announce(console, store, owner, kRssKeyword);
}

int Limit(Console& console, Store& store, const ParsedArgs& args) {
  const std::string& user = args.positional[1];
  if (const int known = RequireUser(console, store, user); known != kExitOk) return known;
  std::uint64_t limit = 0;
  if (!ParseCount(args.positional[2], 0, 1000, limit)) {
    return UsageError(console, "rss", "the limit is a number from 0 to 1000");
  }
  if (store.rss().SetLimit(user, static_cast<int>(limit)) != S_OK) {
    return Failure(console, "cannot store the limit");
  }
  console.out << user << " may subscribe " << limit << " feeds\n";
  return kExitOk;
}

int Run(Console& console, Store& store, const ParsedArgs& args) {
  const std::string& verb = args.positional[0];
  if (verb == "list") return List(console, store, args);
  if (verb == "remove") return Remove(console, store, args);
  if (verb == "limit") return Limit(console, store, args);
  return Add(console, store, args);
}

}  // namespace

int RunRss(const std::vector<std::string>& args, Console& console) {
  return RunStoreCommand(args, console, {"rss", kHelp, {{"parent", true}}, &Check, &Run});
}

}  // namespace orv::service
