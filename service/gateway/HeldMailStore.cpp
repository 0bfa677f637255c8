#include "service/gateway/HeldMailStore.h"

#include "service/store/Statement.h"

namespace orv::service {

Result HeldMailStore::CreateTables(Database& db) {
  std::lock_guard<std::mutex> lock(db.Mutex());
  return db.Exec(R"(
CREATE TABLE IF NOT EXISTS held_mail(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user TEXT NOT NULL,
  time TEXT NOT NULL,
  sender TEXT NOT NULL,
  subject TEXT NOT NULL,
  origin TEXT NOT NULL,
  message BLOB NOT NULL);
)");
}

Result HeldMailStore::Hold(const std::string& user, HeldMail& mail) {
  std::lock_guard<std::mutex> lock(db_.Mutex());
  Statement add(db_,
                "INSERT INTO held_mail(user, time, sender, subject, origin, message) "
                "VALUES(?, ?, ?, ?, ?, ?)");
  add.Bind(1, user).Bind(2, mail.time).Bind(3, mail.sender).Bind(4, mail.subject);
  if (add.Bind(5, mail.origin).BindBlob(6, mail.message).Run() != S_OK) return E_FAIL;
  mail.id = sqlite3_last_insert_rowid(db_.Handle());
  return S_OK;
}

Result HeldMailStore::List(const std::string& user, std::vector<HeldMail>& out) {
  std::lock_guard<std::mutex> lock(db_.Mutex());
  out.clear();
  Statement list(
      db_, "SELECT id, time, sender, subject, origin FROM held_mail WHERE user=? ORDER BY id");
  list.Bind(1, user);
  while (list.Step()) {
    HeldMail mail;
    mail.id = list.Int(0);
    mail.time = list.Text(1);
    mail.sender = list.Text(2);
    mail.subject = list.Text(3);
    mail.origin = list.Text(4);
    out.push_back(std::move(mail));
  }
  return list.Failed() ? E_FAIL : S_OK;
}

}  // namespace orv::service
