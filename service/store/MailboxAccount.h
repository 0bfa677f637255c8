// A mailbox account of a user, as the service keeps it: the mailbox whose
// mail the service collects for the user, with the login and servers it
// needs, and the rules its values must keep.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orv::service {

constexpr int kPublicMailbox = 1;  // a provider the service knows (Providers.h)
constexpr int kCustomMailbox = 2;  // servers given by the user
constexpr int kPop3 = 1;
constexpr int kImap = 2;
// Status 0 works; 1 is being set up and cannot be changed or removed;
// 2 and 3 are faults of the mailbox that the client shows.
constexpr int kAccountPending = 1;
constexpr int kMaxAccountStatus = 3;

struct MailboxAccount {
  std::int64_t id = 0;  // the identity the client sees, in decimal
  std::string name;
  std::string displayName;
  std::string address;
  std::string login;
  std::string password;  // a secret: never logged, never printed
  bool isDefault = false;
  int mailboxType = kCustomMailbox;
  int mailboxId = 0;
  std::string receive;
  int receivePort = 110;
  bool receiveSsl = false;
  std::string send;
  int sendPort = 25;
  bool sendSsl = false;
  int protocol = kPop3;
  int status = 0;
  // Read, never written: whether the user owns the address (AccountStore.h),
  // without which the account cannot send.
  bool owned = false;
};

// What is wrong with the account's values, or "" when it can be stored.
// Never names the password itself.
std::string AccountProblem(const MailboxAccount& account);

// One "@" with text before it, and after it a domain with a "." that is
// neither its first nor its last character; printable ASCII, at most 128
// bytes.
bool ValidMailAddress(std::string_view address);
// Letters, digits, "." and "-", 1 to 253 bytes.
bool ValidHostName(std::string_view host);
// The part after the "@" in lower case.
std::string DomainOf(std::string_view address);

}  // namespace orv::service
