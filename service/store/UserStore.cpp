#include "service/store/UserStore.h"

#include "service/base/ServiceTime.h"
#include "service/store/Statement.h"

namespace orv::service {
namespace {

constexpr const char* kSelectColumns =
    "SELECT name, salt, hash, iterations, state, verified, partner FROM users ";

UserRecord ReadUser(Statement& row) {
  UserRecord user;
  user.name = row.Text(0);
  user.password.salt = row.Blob(1);
  user.password.hash = row.Blob(2);
  user.password.iterations = static_cast<int>(row.Int(3));
  user.state = static_cast<int>(row.Int(4));
  user.verified = row.Int(5) != 0;
  user.partner = row.Text(6);
  return user;
}

}  // namespace

Result UserStore::Add(const UserRecord& user) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement insert(db_,
                   "INSERT INTO users(name, salt, hash, iterations, state, verified, partner, "
                   "created_ms) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  insert.Bind(1, user.name)
      .BindBlob(2, user.password.salt)
      .BindBlob(3, user.password.hash)
      .Bind(4, std::int64_t{user.password.iterations})
      .Bind(5, std::int64_t{user.state})
      .Bind(6, std::int64_t{user.verified ? 1 : 0})
      .Bind(7, user.partner)
      .Bind(8, UtcNowMs());
  if (insert.Run() == S_OK) return S_OK;
  return insert.Conflict() ? E_USER_EXISTS : E_FAIL;
}

Result UserStore::Find(const std::string& name, UserRecord& out) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement select(db_, (std::string(kSelectColumns) + "WHERE name = ?1").c_str());
  select.Bind(1, name);
  if (select.Step()) {
    out = ReadUser(select);
    return S_OK;
  }
  return select.Failed() ? E_FAIL : E_UNKNOWN_USER;
}

Result UserStore::SetPassword(const std::string& name, const PasswordHash& password) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement update(db_, "UPDATE users SET salt = ?2, hash = ?3, iterations = ?4 WHERE name = ?1");
  update.Bind(1, name)
      .BindBlob(2, password.salt)
      .BindBlob(3, password.hash)
      .Bind(4, std::int64_t{password.iterations});
  if (update.Run() != S_OK) return E_FAIL;
  return sqlite3_changes(db_.Handle()) == 1 ? S_OK : E_UNKNOWN_USER;
}

Result UserStore::SetState(const std::string& name, int state) {
  return UpdateOne("UPDATE users SET state = ?2 WHERE name = ?1", name, state);
}

Result UserStore::SetVerified(const std::string& name) {
  return UpdateOne("UPDATE users SET verified = ?2 WHERE name = ?1", name, 1);
}

Result UserStore::List(std::vector<UserRecord>& out) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement select(db_, (std::string(kSelectColumns) + "ORDER BY name").c_str());
  std::vector<UserRecord> users;
  while (select.Step()) users.push_back(ReadUser(select));
  if (select.Failed()) return E_FAIL;
  out = std::move(users);
  return S_OK;
}

Result UserStore::UpdateOne(const char* sql, const std::string& name, std::int64_t value) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement update(db_, sql);
  update.Bind(1, name).Bind(2, value);
  if (update.Run() != S_OK) return E_FAIL;
  return sqlite3_changes(db_.Handle()) == 1 ? S_OK : E_UNKNOWN_USER;
}

}  // namespace orv::service
