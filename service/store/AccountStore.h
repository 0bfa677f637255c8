// The mailbox accounts of every user, in the order they were added. Each
// change keeps the default rule: at most one account is the default, and
// when a user has accounts one of them is (the first, unless another was
// chosen).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ResultCodes.h"
#include "service/store/Database.h"
#include "service/store/MailboxAccount.h"

namespace orv::service {

class AccountStore {
 public:
  explicit AccountStore(Database& db) : db_(db) {}
  AccountStore(const AccountStore&) = delete;
  AccountStore& operator=(const AccountStore&) = delete;

  Result List(const std::string& user, std::vector<MailboxAccount>& out);
  // kErrorNoSuchEntry when the user has no account with the id.
  Result Find(const std::string& user, std::int64_t id, MailboxAccount& out);
  // The users who have an account with `address` (in any ASCII case), each
  // once, in name order.
  Result UsersWithAddress(const std::string& address, std::vector<std::string>& users);
  // Stores a new account and sets its id. An account marked default takes
  // the mark from the others. E_ENTRY_EXISTS (414) when one has the
  // address (in any ASCII case), else kErrorOverLimit when the user has
  // `limit` accounts already.
  Result Add(const std::string& user, MailboxAccount& account, int limit);
  // Replaces every value of the account with the same id; kErrorNoSuchEntry.
  Result Replace(const std::string& user, const MailboxAccount& account);
  Result Remove(const std::string& user, std::int64_t id);
  Result SetStatus(const std::string& user, std::int64_t id, int status);

 private:
  Result KeepOneDefault(const std::string& user, std::int64_t chosen);

  Database& db_;
};

}  // namespace orv::service
