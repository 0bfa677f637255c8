#include "service/store/Database.h"

#include <fcntl.h>
#include <unistd.h>

namespace orv::service {
namespace {

constexpr int kBusyTimeoutMs = 5000;

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users(
  name TEXT PRIMARY KEY NOT NULL,
  salt BLOB NOT NULL,
  hash BLOB NOT NULL,
  iterations INTEGER NOT NULL,
  state INTEGER NOT NULL DEFAULT 0,
  verified INTEGER NOT NULL DEFAULT 0,
  partner TEXT NOT NULL DEFAULT '',
  created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sessions(
  digest TEXT PRIMARY KEY NOT NULL,
  user TEXT NOT NULL,
  last_used_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_by_time ON sessions(last_used_ms);
CREATE INDEX IF NOT EXISTS sessions_by_user ON sessions(user);
CREATE TABLE IF NOT EXISTS ended_sessions(
  digest TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS pending(
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  user TEXT NOT NULL,
  keyword TEXT NOT NULL,
  UNIQUE(user, keyword));
CREATE TABLE IF NOT EXISTS outbox(
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  user TEXT NOT NULL,
  keyword TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS tickets(
  user TEXT NOT NULL,
  ticket TEXT NOT NULL,
  used_ms INTEGER NOT NULL,
  PRIMARY KEY(user, ticket));
CREATE TABLE IF NOT EXISTS config(
  key TEXT PRIMARY KEY NOT NULL,
  value TEXT NOT NULL);
)sql";

// The file holds password hashes: create it readable by its owner only
// before SQLite opens it (SQLite gives its -wal and -shm files the same mode).
bool CreatePrivateFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

Result Database::Open(const std::string& path, std::unique_ptr<Database>& out, std::string& error) {
  if (!CreatePrivateFile(path)) {
    error = "cannot create " + path;
    return E_FAIL;
  }
  sqlite3* handle = nullptr;
  const int code = sqlite3_open_v2(path.c_str(), &handle,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
  std::unique_ptr<Database> db(new Database(handle));
  if (code != SQLITE_OK) {
    error = "cannot open " + path + ": " + db->LastError();
    return E_FAIL;
  }
  sqlite3_extended_result_codes(handle, 1);
  sqlite3_busy_timeout(handle, kBusyTimeoutMs);
  // In WAL mode NORMAL syncs at checkpoints rather than at every commit: a
  // crash of the process loses nothing and a power loss at most the last
  // transactions, never the database's consistency. Every tunnel that
  // opens writes its session's time of use, so thousands of tunnels opening
  // at once would otherwise wait for thousands of syncs.
  if (db->Exec("PRAGMA journal_mode=WAL;") != S_OK ||
      db->Exec("PRAGMA synchronous=NORMAL;") != S_OK || db->CreateSchema() != S_OK) {
    error = "cannot set up " + path + ": " + db->LastError();
    return E_FAIL;
  }
  out = std::move(db);
  return S_OK;
}

Database::~Database() { sqlite3_close(db_); }

Result Database::Exec(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? S_OK : E_FAIL;
}

std::string Database::LastError() const {
  return db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
}

Result Database::CreateSchema() { return Exec(kSchema); }

Transaction::Transaction(Database& db) : db_(db) { began_ = db_.Exec("BEGIN IMMEDIATE;") == S_OK; }

Transaction::~Transaction() {
  // SQLite refuses a rollback only when it has already rolled back itself.
  if (began_ && !done_) (void)db_.Exec("ROLLBACK;");
}

Result Transaction::Commit() {
  if (!began_ || done_) return E_FAIL;
  if (db_.Exec("COMMIT;") != S_OK) return E_FAIL;
  done_ = true;
  return S_OK;
}

}  // namespace orv::service
