// The mailbox accounts of every user, in the order they were added. Each
// change keeps the default rule: at most one account is the default, and
// when a user has accounts one of them is (the first, unless another was
// chosen).
//
// An address belongs to at most one user, and to that user only when the
// operator gave it or a login to the account's mail server proved it. Mail
// to an address is delivered only to its owner, and only an owned address
// sends; an account for an address not (yet) owned is kept but cannot send.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ResultCodes.h"
#include "service/store/Database.h"
#include "service/store/MailboxAccount.h"

namespace orv::service {

// How an address came to its owner.
constexpr int kAddressGiven = 1;   // by the operator (user add --address, account add)
constexpr int kAddressProven = 2;  // by a successful login to the account's server

// Who adds an account: the user's own claim leaves the address to be
// proven, unless it is given already; the operator's gives it.
enum class AddressClaim { kByUser, kByOperator };

class AccountStore {
 public:
  explicit AccountStore(Database& db) : db_(db) {}
  AccountStore(const AccountStore&) = delete;
  AccountStore& operator=(const AccountStore&) = delete;

  Result List(const std::string& user, std::vector<MailboxAccount>& out);
  // kErrorNoSuchEntry when the user has no account with the id.
  Result Find(const std::string& user, std::int64_t id, MailboxAccount& out);
  // The user who owns `address` (in any ASCII case); kErrorNoSuchEntry when
  // nobody does.
  Result OwnerOf(const std::string& address, std::string& user);
  // Gives `address` to `user`. E_ENTRY_EXISTS when another user owns it.
  Result GiveAddress(const std::string& user, const std::string& address);
  // Called when a login to the mail server of the user's account `id`
  // succeeded: its address becomes the user's and the account may send.
  // kErrorNoSuchEntry for no such account, E_ENTRY_EXISTS when another user
  // owns the address.
  Result MarkAddressProven(const std::string& user, std::int64_t id);
  // Stores a new account and sets its id (and `owned`). An account marked
  // default takes the mark from the others. E_ENTRY_EXISTS (414) when one of
  // the user's has the address (in any ASCII case) or another user owns it,
  // else kErrorOverLimit when the user has `limit` accounts already.
  Result Add(const std::string& user, MailboxAccount& account, int limit, AddressClaim claim);
  // Replaces every value of the account with the same id; kErrorNoSuchEntry.
  Result Replace(const std::string& user, const MailboxAccount& account);
  // Removes the account; an address it proved is no longer the user's, one
  // the operator gave stays.
  Result Remove(const std::string& user, std::int64_t id);
  Result SetStatus(const std::string& user, std::int64_t id, int status);

 private:
  Result KeepOneDefault(const std::string& user, std::int64_t chosen);
  // Inside the caller's transaction: records `proof` unless another user
  // owns the address (E_ENTRY_EXISTS); an owner's earlier proof stays.
  Result Own(const std::string& user, const std::string& address, int proof);

  Database& db_;
};

}  // namespace orv::service
