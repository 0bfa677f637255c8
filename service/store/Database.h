// One SQLite connection to DATA/service.db, shared by the service's
// threads. Every store takes Mutex() for the whole of one operation, so
// multi-statement changes are never interleaved. Other processes (the
// command line's notify, user add) may use the same file at the same time:
// the database runs in WAL mode and waits up to 5 s for a busy lock.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/ResultCodes.h"

namespace orv::service {

class Database {
 public:
  // Opens or creates the database file (mode 0600) and its tables.
  static Result Open(const std::string& path, std::unique_ptr<Database>& out, std::string& error);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  std::mutex& Mutex() { return mutex_; }
  sqlite3* Handle() { return db_; }
  // Runs fixed SQL text (never text built from input).
  Result Exec(const char* sql);
  std::string LastError() const;

 private:
  explicit Database(sqlite3* db) : db_(db) {}
  Result CreateSchema();

  sqlite3* db_;
  std::mutex mutex_;
};

// Ends an open transaction with ROLLBACK unless Commit() succeeded.
class Transaction {
 public:
  // BEGIN IMMEDIATE: takes the write lock at once, so two writers never
  // deadlock on an upgrade from reading to writing.
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool Began() const { return began_; }
  Result Commit();

 private:
  Database& db_;
  bool began_ = false;
  bool done_ = false;
};

}  // namespace orv::service
