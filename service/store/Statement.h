// A prepared SQLite statement with bound parameters; no SQL is ever built
// from outside text. Failures are remembered: after one, Run() and Step()
// report failure and column reads give empty values.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ResultCodes.h"
#include "service/store/Database.h"

namespace orv::service {

class Statement {
 public:
  Statement(Database& db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters are numbered from 1, as in SQLite.
  Statement& Bind(int index, std::string_view text);
  Statement& BindBlob(int index, std::string_view bytes);
  Statement& Bind(int index, std::int64_t value);

  // Next row: true while there is one; false at the end or after a failure.
  [[nodiscard]] bool Step();
  // Runs a statement that returns no rows. E_FAIL on failure.
  Result Run();
  bool Failed() const { return failed_; }
  // Whether the last failure was a UNIQUE or PRIMARY KEY conflict.
  bool Conflict() const { return conflict_; }

  std::string Text(int column);
  std::string Blob(int column);
  std::int64_t Int(int column);

 private:
  void Check(int code);

  sqlite3_stmt* statement_ = nullptr;
  bool failed_ = false;
  bool conflict_ = false;
};

}  // namespace orv::service
