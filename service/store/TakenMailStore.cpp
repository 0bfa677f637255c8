#include "service/store/TakenMailStore.h"

#include "service/base/ServiceTime.h"
#include "service/store/Statement.h"

namespace orv::service {

Result TakenMailStore::Known(const std::string& user, const std::string& messageId, bool& known) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement select(db_, "SELECT 1 FROM taken_mail WHERE user = ?1 AND message_id = ?2");
  select.Bind(1, user).Bind(2, messageId);
  known = select.Step();
  return select.Failed() ? E_FAIL : S_OK;
}

Result TakenMailStore::Record(const std::string& user, const std::string& messageId) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement insert(
      db_, "INSERT OR IGNORE INTO taken_mail(user, message_id, taken_ms) VALUES(?1, ?2, ?3)");
  insert.Bind(1, user).Bind(2, messageId).Bind(3, UtcNowMs());
  return insert.Run();
}

}  // namespace orv::service
