// The users table: name, password hash, state and verification mark.
#pragma once

#include <string>
#include <vector>

#include "platform/ResultCodes.h"
#include "service/base/PasswordHash.h"
#include "service/store/Database.h"

namespace orv::service {

// User states: only an active user may log in.
constexpr int kUserActive = 0;
constexpr int kUserDisabled = 1;

struct UserRecord {
  std::string name;
  PasswordHash password;
  int state = kUserActive;
  bool verified = false;
  std::string partner;
};

class UserStore {
 public:
  explicit UserStore(Database& db) : db_(db) {}
  UserStore(const UserStore&) = delete;
  UserStore& operator=(const UserStore&) = delete;

  // E_USER_EXISTS when the name is taken.
  Result Add(const UserRecord& user);
  // E_UNKNOWN_USER when there is no such user.
  Result Find(const std::string& name, UserRecord& out);
  Result SetPassword(const std::string& name, const PasswordHash& password);
  Result SetState(const std::string& name, int state);
  Result SetVerified(const std::string& name);
  Result List(std::vector<UserRecord>& out);

 private:
  Result UpdateOne(const char* sql, const std::string& name, std::int64_t value);

  Database& db_;
};

}  // namespace orv::service
