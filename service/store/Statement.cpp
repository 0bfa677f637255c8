#include "service/store/Statement.h"

namespace orv::service {

Statement::Statement(Database& db, const char* sql) {
  Check(sqlite3_prepare_v2(db.Handle(), sql, -1, &statement_, nullptr));
}

Statement::~Statement() { sqlite3_finalize(statement_); }

void Statement::Check(int code) {
  if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return;
  failed_ = true;
  conflict_ = code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY;
}

Statement& Statement::Bind(int index, std::string_view text) {
  if (!failed_) {
    Check(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT));
  }
  return *this;
}

Statement& Statement::BindBlob(int index, std::string_view bytes) {
  if (!failed_) {
    Check(sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()),
                            SQLITE_TRANSIENT));
  }
  return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
  if (!failed_) Check(sqlite3_bind_int64(statement_, index, value));
  return *this;
}

bool Statement::Step() {
  if (failed_) return false;
  const int code = sqlite3_step(statement_);
  Check(code);
  return code == SQLITE_ROW;
}

Result Statement::Run() {
  while (Step()) {
  }
  return failed_ ? E_FAIL : S_OK;
}

std::string Statement::Text(int column) {
  if (failed_) return std::string();
  const auto* text = sqlite3_column_text(statement_, column);
  const int length = sqlite3_column_bytes(statement_, column);
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text), length);
}

std::string Statement::Blob(int column) {
  if (failed_) return std::string();
  const void* bytes = sqlite3_column_blob(statement_, column);
  const int length = sqlite3_column_bytes(statement_, column);
  return bytes == nullptr ? std::string() : std::string(static_cast<const char*>(bytes), length);
}

std::int64_t Statement::Int(int column) {
  return failed_ ? 0 : sqlite3_column_int64(statement_, column);
}

}  // namespace orv::service
