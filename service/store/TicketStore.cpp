#include "service/store/TicketStore.h"

#include "service/base/ServiceTime.h"
#include "service/store/Statement.h"

namespace orv::service {

Result TicketStore::Use(const std::string& user, const std::string& ticket) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Transaction transaction(db_);
  if (!transaction.Began()) return E_FAIL;
  Statement insert(db_, "INSERT INTO tickets(user, ticket, used_ms) VALUES(?1, ?2, ?3)");
  insert.Bind(1, user).Bind(2, ticket).Bind(3, UtcNowMs());
  if (insert.Run() != S_OK) return insert.Conflict() ? E_ENTRY_EXISTS : E_FAIL;
  Statement mark(db_, "UPDATE users SET verified = 1 WHERE name = ?1");
  mark.Bind(1, user);
  if (mark.Run() != S_OK || transaction.Commit() != S_OK) return E_FAIL;
  return S_OK;
}

}  // namespace orv::service
