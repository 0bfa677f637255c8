// What the collectors have taken from each mailbox, in DATA/service.db
// beside the service's own tables, so that a message is collected once
// across restarts: per account the IMAP UIDVALIDITY and highest UID taken,
// or the POP3 UIDLs taken that the server still holds.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ResultCodes.h"
#include "service/gateway/MailboxSession.h"
#include "service/store/Database.h"

namespace orv::service {

class CollectedStore {
 public:
  // Creates the tables when missing.
  static Result CreateTables(Database& db);

  explicit CollectedStore(Database& db) : db_(db) {}
  CollectedStore(const CollectedStore&) = delete;
  CollectedStore& operator=(const CollectedStore&) = delete;

  // The state of account `id` of `user`; `seen` false when none is kept.
  Result Load(const std::string& user, std::int64_t id, CollectedState& out);
  // Replaces the kept state, in one transaction.
  Result Save(const std::string& user, std::int64_t id, const CollectedState& state);

 private:
  Database& db_;
};

}  // namespace orv::service
