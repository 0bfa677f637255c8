#include "service/gateway/CollectedStore.h"

#include "service/store/Statement.h"

namespace orv::service {

Result CollectedStore::CreateTables(Database& db) {
  std::lock_guard<std::mutex> lock(db.Mutex());
  return db.Exec(R"(
CREATE TABLE IF NOT EXISTS collected_mailboxes(
  user TEXT NOT NULL,
  account INTEGER NOT NULL,
  validity TEXT NOT NULL,
  last_uid INTEGER NOT NULL,
  PRIMARY KEY(user, account));
CREATE TABLE IF NOT EXISTS collected_uidls(
  user TEXT NOT NULL,
  account INTEGER NOT NULL,
  uidl TEXT NOT NULL,
  PRIMARY KEY(user, account, uidl));
)");
}

Result CollectedStore::Load(const std::string& user, std::int64_t id, CollectedState& out) {
  std::lock_guard<std::mutex> lock(db_.Mutex());
  out = CollectedState{};
  Statement box(db_,
                "SELECT validity, last_uid FROM collected_mailboxes WHERE user=? AND account=?");
  box.Bind(1, user).Bind(2, id);
  if (box.Step()) {
    out.seen = true;
    out.validity = box.Text(0);
    out.lastUid = box.Int(1);
  }
  if (box.Failed()) return E_FAIL;
  Statement uidls(db_, "SELECT uidl FROM collected_uidls WHERE user=? AND account=?");
  uidls.Bind(1, user).Bind(2, id);
  while (uidls.Step()) out.uidls.insert(uidls.Text(0));
  return uidls.Failed() ? E_FAIL : S_OK;
}

Result CollectedStore::Save(const std::string& user, std::int64_t id, const CollectedState& state) {
  std::lock_guard<std::mutex> lock(db_.Mutex());
  Transaction transaction(db_);
  if (!transaction.Began()) return E_FAIL;
  Statement box(db_,
                "INSERT OR REPLACE INTO collected_mailboxes(user, account, validity, last_uid) "
                "VALUES(?, ?, ?, ?)");
  if (box.Bind(1, user).Bind(2, id).Bind(3, state.validity).Bind(4, state.lastUid).Run() != S_OK)
    return E_FAIL;
  Statement clear(db_, "DELETE FROM collected_uidls WHERE user=? AND account=?");
  if (clear.Bind(1, user).Bind(2, id).Run() != S_OK) return E_FAIL;
  for (const std::string& uidl : state.uidls) {
    Statement add(db_, "INSERT INTO collected_uidls(user, account, uidl) VALUES(?, ?, ?)");
    if (add.Bind(1, user).Bind(2, id).Bind(3, uidl).Run() != S_OK) return E_FAIL;
  }
  return transaction.Commit();
}

}  // namespace orv::service
