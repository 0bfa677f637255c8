/*
 * Keeps one row per item file in a SQLite table, so that a kind and file name lead to a stable OID
 * and back. Open must succeed before the other methods are used, as they all work on its
 * connection. Each of them prepares a statement, binds its values, steps it and lets Statement
 * finalize it on every return path.
 */
#include "pim/PimIndex.h"

#include <memory>

namespace orv {

namespace {

struct StatementFree {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFree>;

Statement Prepare(sqlite3* db, const char* sql) {
  // SQLite leaves the pointer null on an error, so there is nothing to finalize on the failing
  // path.
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return nullptr;
  return Statement(statement);
}

// Expects the columns in the order oid, kind, name. SQLite owns the text only until the next step
// or finalize, so it is copied into the item here.
IndexedItem Row(sqlite3_stmt* s) {
  const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
  return {static_cast<PimOid>(sqlite3_column_int64(s, 0)),
          static_cast<PimKind>(sqlite3_column_int(s, 1)), name != nullptr ? name : ""};
}

}  // namespace

// Closing a null handle does nothing, so an index that was never opened is fine. Statements are
// local to the methods and are finalized by now, as sqlite3_close would refuse otherwise.
PimIndex::~PimIndex() { sqlite3_close(db_); }

Result PimIndex::Run(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? S_OK : E_FAIL;
}

Result PimIndex::Open(const std::string& path) {
  // A failed open usually still yields a handle; it stays in db_ for the destructor to close.
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) return E_FAIL;
  sqlite3_busy_timeout(db_, 5000);
  // One commit per new file: WAL keeps each cheap, and a crash of the
  // program loses none.
  if (Run("PRAGMA journal_mode=WAL") != S_OK || Run("PRAGMA synchronous=NORMAL") != S_OK) {
    return E_FAIL;
  }
  // AUTOINCREMENT is what stops SQLite from reusing the OID of a deleted last row. The UNIQUE pair
  // lets two kinds hold the same file name.
  return Run(
      "CREATE TABLE IF NOT EXISTS items (oid INTEGER PRIMARY KEY AUTOINCREMENT, "
      "kind INTEGER NOT NULL, name TEXT NOT NULL, UNIQUE (kind, name))");
}

Result PimIndex::Items(PimKind kind, std::vector<IndexedItem>& items) {
  items.clear();
  Statement s = Prepare(db_, "SELECT oid, kind, name FROM items WHERE kind = ? ORDER BY oid");
  if (!s) return E_FAIL;
  sqlite3_bind_int(s.get(), 1, static_cast<int>(kind));
  int step;
  while ((step = sqlite3_step(s.get())) == SQLITE_ROW) items.push_back(Row(s.get()));
  // After an error midway, `items` still holds the rows read so far, so the result has to be
  // checked.
  return step == SQLITE_DONE ? S_OK : E_FAIL;
}

Result PimIndex::Find(PimOid oid, IndexedItem& item) {
  Statement s = Prepare(db_, "SELECT oid, kind, name FROM items WHERE oid = ?");
  if (!s) return E_FAIL;
  sqlite3_bind_int64(s.get(), 1, oid);
  if (sqlite3_step(s.get()) != SQLITE_ROW) return E_FAIL;
  item = Row(s.get());
  return S_OK;
}

Result PimIndex::Insert(PimKind kind, const std::string& name, PimOid& oid) {
  Statement s = Prepare(db_, "INSERT INTO items (kind, name) VALUES (?, ?)");
  if (!s) return E_FAIL;
  sqlite3_bind_int(s.get(), 1, static_cast<int>(kind));
  sqlite3_bind_text(s.get(), 2, name.c_str(), -1, SQLITE_TRANSIENT);
  // A name already indexed for this kind breaks the UNIQUE rule and fails here, with `oid` left as
  // it was.
  if (sqlite3_step(s.get()) != SQLITE_DONE) return E_FAIL;
  oid = static_cast<PimOid>(sqlite3_last_insert_rowid(db_));
  return S_OK;
}

Result PimIndex::InsertIfMissing(PimKind kind, const std::string& name) {
  // An existing row is left alone and keeps its OID; the step ends in SQLITE_DONE either way.
  Statement s = Prepare(db_, "INSERT OR IGNORE INTO items (kind, name) VALUES (?, ?)");
  if (!s) return E_FAIL;
  sqlite3_bind_int(s.get(), 1, static_cast<int>(kind));
  sqlite3_bind_text(s.get(), 2, name.c_str(), -1, SQLITE_TRANSIENT);
  return sqlite3_step(s.get()) == SQLITE_DONE ? S_OK : E_FAIL;
}

Result PimIndex::RemoveName(PimKind kind, const std::string& name) {
  Statement s = Prepare(db_, "DELETE FROM items WHERE kind = ? AND name = ?");
  if (!s) return E_FAIL;
  sqlite3_bind_int(s.get(), 1, static_cast<int>(kind));
  sqlite3_bind_text(s.get(), 2, name.c_str(), -1, SQLITE_TRANSIENT);
  return sqlite3_step(s.get()) == SQLITE_DONE ? S_OK : E_FAIL;
}

Result PimIndex::Remove(PimOid oid) {
  Statement s = Prepare(db_, "DELETE FROM items WHERE oid = ?");
  if (!s) return E_FAIL;
  sqlite3_bind_int64(s.get(), 1, oid);
  // Deleting an OID that has no row also ends in SQLITE_DONE and gives S_OK.
  return sqlite3_step(s.get()) == SQLITE_DONE ? S_OK : E_FAIL;
}

}  // namespace orv
