/*
 * Keeps the items of each user and kind in pim_items and counts an item's changes in its version.
 * The statements that look up, change or delete an item match user, kind and sid together, so the
 * sid of another user's item is answered like an unknown one, with kErrorNoSuchEntry. Database
 * failures give E_FAIL. Each method holds the database mutex from its first statement to its last,
 * which the row ids and change counts read from the connection depend on.
 */
#include "service/store/PimItemStore.h"

#include "service/base/ServiceCodes.h"
#include "service/store/Statement.h"

namespace orv::service {

Result PimItemStore::List(const std::string& user, int kind, std::vector<PimItemRow>& out) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement select(db_,
                   "SELECT sid, version, text FROM pim_items WHERE user = ?1 AND kind = ?2 "
                   "ORDER BY sid");
  select.Bind(1, user).Bind(2, std::int64_t{kind});
  std::vector<PimItemRow> rows;
  while (select.Step()) rows.push_back({select.Int(0), select.Int(1), select.Blob(2)});
  if (select.Failed()) return E_FAIL;
  out = std::move(rows);
  return S_OK;
}

Result PimItemStore::Get(const std::string& user, int kind, std::int64_t sid, PimItemRow& out) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement select(db_,
                   "SELECT sid, version, text FROM pim_items WHERE user = ?1 AND kind = ?2 AND "
                   "sid = ?3");
  select.Bind(1, user).Bind(2, std::int64_t{kind}).Bind(3, sid);
  // Step is false both for no row and for a failed query; Failed tells the two apart.
  if (!select.Step()) return select.Failed() ? E_FAIL : kErrorNoSuchEntry;
  out = {select.Int(0), select.Int(1), select.Blob(2)};
  return S_OK;
}

Result PimItemStore::Add(const std::string& user, int kind, PimItemRow& row) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement insert(db_, "INSERT INTO pim_items(user, kind, version, text) VALUES(?1, ?2, 1, ?3)");
  // The text is written as a blob and read back with Blob, so its bytes, zero bytes included, stay
  // as they are.
  insert.Bind(1, user).Bind(2, std::int64_t{kind}).BindBlob(3, row.text);
  if (insert.Run() != S_OK) return E_FAIL;
  row.sid = sqlite3_last_insert_rowid(db_.Handle());
  // Must match the version written as a literal in the INSERT.
  row.version = 1;
  return S_OK;
}

Result PimItemStore::Replace(const std::string& user, int kind, PimItemRow& row) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  // The database counts the version up, and row.version is not read on the way in: a stored 4
  // becomes 5 even if the caller passed 2.
  Statement update(db_,
                   "UPDATE pim_items SET text = ?4, version = version + 1 "
                   "WHERE user = ?1 AND kind = ?2 AND sid = ?3");
  update.Bind(1, user).Bind(2, std::int64_t{kind}).Bind(3, row.sid).BindBlob(4, row.text);
  if (update.Run() != S_OK) return E_FAIL;
  // Counts the rows the UPDATE matched, even if the text is the same as before. It must follow Run
  // directly, before another statement changes the count.
  if (sqlite3_changes(db_.Handle()) != 1) return kErrorNoSuchEntry;
  // The sid is enough here, as the UPDATE has already matched the user and kind.
  Statement select(db_, "SELECT version FROM pim_items WHERE sid = ?1");
  select.Bind(1, row.sid);
  if (!select.Step()) return E_FAIL;
  row.version = select.Int(0);
  return S_OK;
}

Result PimItemStore::Remove(const std::string& user, int kind, std::int64_t sid) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement remove(db_, "DELETE FROM pim_items WHERE user = ?1 AND kind = ?2 AND sid = ?3");
  remove.Bind(1, user).Bind(2, std::int64_t{kind}).Bind(3, sid);
  if (remove.Run() != S_OK) return E_FAIL;
  // Removing the same item twice gives S_OK first and kErrorNoSuchEntry the second time.
  return sqlite3_changes(db_.Handle()) == 1 ? S_OK : kErrorNoSuchEntry;
}

}  // namespace orv::service
