// Verification tickets each user has used, so that a ticket counts once.
#pragma once

#include <string>

#include "platform/ResultCodes.h"
#include "service/store/Database.h"

namespace orv::service {

class TicketStore {
 public:
  explicit TicketStore(Database& db) : db_(db) {}
  TicketStore(const TicketStore&) = delete;
  TicketStore& operator=(const TicketStore&) = delete;

  // Records `ticket` as used by `user` and marks the user verified, in one
  // transaction. E_ENTRY_EXISTS when the user has used it before.
  Result Use(const std::string& user, const std::string& ticket);

 private:
  Database& db_;
};

}  // namespace orv::service
