// The RSS catalogue: categories and feeds the service offers everyone, the
// feeds users added of their own (in the custom category "1", seen only by
// their owner), each user's subscriptions and the most a user may hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ResultCodes.h"
#include "service/store/Database.h"

namespace orv::service {

constexpr std::int64_t kCustomCategory = 1;
constexpr int kDefaultRssLimit = 10;
constexpr int kMaxCategoryDepth = 4;

struct RssItem {
  std::int64_t id = 0;
  std::int64_t parent = 0;  // 0 at the top level
  std::string name;
  std::string address;  // feeds only
  bool category = false;
  std::string owner;        // "" for the catalogue's own items
  bool subscribed = false;  // by the user the items were read for
};

class RssStore {
 public:
  explicit RssStore(Database& db) : db_(db) {}
  RssStore(const RssStore&) = delete;
  RssStore& operator=(const RssStore&) = delete;

  // The items `user` sees, by id, with the user's marks; for "" the
  // catalogue's own items without marks.
  Result Items(const std::string& user, std::vector<RssItem>& out);
  // Adds a category or feed of the catalogue and sets its id. The parent is
  // 0 (categories only) or a catalogue category other than the custom one;
  // categories nest at most kMaxCategoryDepth deep. Else kErrorNoSuchEntry.
  Result AddToCatalogue(RssItem& item);
  // Removes an item with everything below it and their subscriptions. The
  // custom category stays (kErrorNoSuchEntry). `owner` gets the item's owner.
  Result Remove(std::int64_t id, std::string& owner);
  // Adds a feed of the user's own, subscribed, and sets its id.
  // E_RSS_LIMIT (424) when the user holds the most subscriptions already.
  Result AddOwnFeed(const std::string& user, RssItem& feed);
  // Makes the feeds among `ids` that the user sees the user's subscriptions;
  // other ids are left out and counted in `ignored`. E_RSS_LIMIT, changing
  // nothing, when they are more than the user may hold.
  Result Subscribe(const std::string& user, const std::vector<std::int64_t>& ids,
                   std::size_t& ignored);
  Result Limit(const std::string& user, int& out);
  Result SetLimit(const std::string& user, int limit);

 private:
  Result LimitLocked(const std::string& user, int& out);
  Result DepthOf(std::int64_t category, int& depth);

  Database& db_;
};

}  // namespace orv::service
