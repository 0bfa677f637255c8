#include "service/store/RssStore.h"

#include <set>

#include "service/base/ServiceCodes.h"
#include "service/store/Statement.h"

namespace orv::service {
namespace {

// The item ?1 and everything below it.
constexpr const char* kSubtree =
    "WITH RECURSIVE subtree(id) AS (SELECT ?1 UNION ALL SELECT rss_items.id FROM rss_items "
    "JOIN subtree ON rss_items.parent = subtree.id) ";

Result CountSubscriptions(Database& db, const std::string& user, std::int64_t& count) {
  Statement select(db, "SELECT COUNT(*) FROM rss_subscriptions WHERE user = ?1");
  select.Bind(1, user);
  if (!select.Step()) return E_FAIL;
  count = select.Int(0);
  return S_OK;
}

Result InsertItem(Database& db, RssItem& item) {
  Statement insert(db,
                   "INSERT INTO rss_items(parent, name, address, is_category, owner) "
                   "VALUES(?1, ?2, ?3, ?4, ?5)");
  insert.Bind(1, item.parent)
      .Bind(2, item.name)
      .Bind(3, item.address)
      .Bind(4, std::int64_t{item.category ? 1 : 0})
      .Bind(5, item.owner);
  if (insert.Run() != S_OK) return E_FAIL;
  item.id = sqlite3_last_insert_rowid(db.Handle());
  return S_OK;
}

Result AddSubscription(Database& db, const std::string& user, std::int64_t item) {
  Statement insert(db, "INSERT OR IGNORE INTO rss_subscriptions(user, item) VALUES(?1, ?2)");
  insert.Bind(1, user).Bind(2, item);
  return insert.Run();
}

}  // namespace

Result RssStore::Items(const std::string& user, std::vector<RssItem>& out) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement select(db_,
                   "SELECT id, parent, name, address, is_category, owner, EXISTS(SELECT 1 FROM "
                   "rss_subscriptions WHERE user = ?1 AND item = rss_items.id) FROM rss_items "
                   "WHERE owner = '' OR owner = ?1 ORDER BY id");
  select.Bind(1, user);
  std::vector<RssItem> items;
  while (select.Step()) {
    items.push_back({select.Int(0), select.Int(1), select.Text(2), select.Text(3),
                     select.Int(4) != 0, select.Text(5), select.Int(6) != 0});
  }
  if (select.Failed()) return E_FAIL;
  out = std::move(items);
  return S_OK;
}

Result RssStore::AddToCatalogue(RssItem& item) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Transaction transaction(db_);
  if (!transaction.Began()) return E_FAIL;
  item.owner.clear();
  if (item.parent == 0) {
    if (!item.category) return kErrorNoSuchEntry;
  } else {
    int depth = 0;
    const Result found = DepthOf(item.parent, depth);
    if (found != S_OK) return found;
    if (item.parent == kCustomCategory || (item.category && depth >= kMaxCategoryDepth)) {
      return kErrorNoSuchEntry;
    }
  }
  if (InsertItem(db_, item) != S_OK) return E_FAIL;
  return transaction.Commit();
}

// The depth of a catalogue category (1 at the top level); kErrorNoSuchEntry
// when `category` is none.
Result RssStore::DepthOf(std::int64_t category, int& depth) {
  depth = 0;
  for (std::int64_t at = category; at != 0 && depth <= kMaxCategoryDepth; ++depth) {
    Statement select(db_,
                     "SELECT parent FROM rss_items WHERE id = ?1 AND is_category = 1 AND "
                     "owner = ''");
    select.Bind(1, at);
    if (!select.Step()) return select.Failed() ? E_FAIL : kErrorNoSuchEntry;
    at = select.Int(0);
  }
  return S_OK;
}

Result RssStore::Remove(std::int64_t id, std::string& owner) {
  if (id == kCustomCategory) return kErrorNoSuchEntry;
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Transaction transaction(db_);
  if (!transaction.Began()) return E_FAIL;
  Statement select(db_, "SELECT owner FROM rss_items WHERE id = ?1");
  select.Bind(1, id);
  if (!select.Step()) return select.Failed() ? E_FAIL : kErrorNoSuchEntry;
  const std::string itemOwner = select.Text(0);
  Statement unsubscribe(db_,
                        (std::string(kSubtree) +
                         "DELETE FROM rss_subscriptions WHERE item IN (SELECT id FROM subtree)")
                            .c_str());
  unsubscribe.Bind(1, id);
  Statement remove(
      db_, (std::string(kSubtree) + "DELETE FROM rss_items WHERE id IN (SELECT id FROM subtree)")
               .c_str());
  remove.Bind(1, id);
  if (unsubscribe.Run() != S_OK || remove.Run() != S_OK || transaction.Commit() != S_OK) {
    return E_FAIL;
  }
  owner = itemOwner;
  return S_OK;
}

Result RssStore::AddOwnFeed(const std::string& user, RssItem& feed) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Transaction transaction(db_);
  if (!transaction.Began()) return E_FAIL;
  int limit = 0;
  std::int64_t held = 0;
  if (LimitLocked(user, limit) != S_OK || CountSubscriptions(db_, user, held) != S_OK) {
    return E_FAIL;
  }
  if (held >= limit) return E_RSS_LIMIT;
  feed.parent = kCustomCategory;
  feed.category = false;
  feed.owner = user;
  feed.subscribed = true;
  if (InsertItem(db_, feed) != S_OK || AddSubscription(db_, user, feed.id) != S_OK) {
    return E_FAIL;
  }
  return transaction.Commit();
}

Result RssStore::Subscribe(const std::string& user, const std::vector<std::int64_t>& ids,
                           std::size_t& ignored) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Transaction transaction(db_);
  if (!transaction.Began()) return E_FAIL;
  std::set<std::int64_t> feeds;
  ignored = 0;
  for (const std::int64_t id : ids) {
    Statement select(db_,
                     "SELECT 1 FROM rss_items WHERE id = ?1 AND is_category = 0 AND "
                     "(owner = '' OR owner = ?2)");
    select.Bind(1, id).Bind(2, user);
    if (select.Step()) {
      feeds.insert(id);
    } else if (select.Failed()) {
      return E_FAIL;
    } else {
      ++ignored;
    }
  }
  int limit = 0;
  if (LimitLocked(user, limit) != S_OK) return E_FAIL;
  if (feeds.size() > static_cast<std::size_t>(limit)) return E_RSS_LIMIT;
  Statement clear(db_, "DELETE FROM rss_subscriptions WHERE user = ?1");
  clear.Bind(1, user);
  if (clear.Run() != S_OK) return E_FAIL;
  for (const std::int64_t id : feeds) {
    if (AddSubscription(db_, user, id) != S_OK) return E_FAIL;
  }
  return transaction.Commit();
}

Result RssStore::Limit(const std::string& user, int& out) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  return LimitLocked(user, out);
}

Result RssStore::SetLimit(const std::string& user, int limit) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement put(db_, "INSERT OR REPLACE INTO rss_limits(user, max_subscriptions) VALUES(?1, ?2)");
  put.Bind(1, user).Bind(2, std::int64_t{limit});
  return put.Run();
}

Result RssStore::LimitLocked(const std::string& user, int& out) {
  Statement select(db_, "SELECT max_subscriptions FROM rss_limits WHERE user = ?1");
  select.Bind(1, user);
  int limit = kDefaultRssLimit;
  if (select.Step()) limit = static_cast<int>(select.Int(0));
  if (select.Failed()) return E_FAIL;
  out = limit;
  return S_OK;
}

}  // namespace orv::service
