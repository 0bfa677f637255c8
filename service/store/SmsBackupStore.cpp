#include "service/store/SmsBackupStore.h"

#include "service/store/Statement.h"

namespace orv::service {

Result SmsBackupStore::Add(const std::string& user, const std::vector<BackedUpSms>& messages) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Transaction transaction(db_);
  if (!transaction.Began()) return E_FAIL;
  for (const BackedUpSms& sms : messages) {
    Statement insert(db_,
                     "INSERT OR IGNORE INTO sms_messages(user, folder, md5, time, sender, "
                     "recipients, content) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    insert.Bind(1, user)
        .Bind(2, sms.folder)
        .Bind(3, sms.md5)
        .Bind(4, sms.time)
        .Bind(5, sms.from)
        .Bind(6, sms.to)
        .Bind(7, sms.content);
    if (insert.Run() != S_OK) return E_FAIL;
  }
  return transaction.Commit();
}

Result SmsBackupStore::List(const std::string& user, std::vector<BackedUpSms>& out) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement select(db_,
                   "SELECT folder, md5, time, sender, recipients, content FROM sms_messages "
                   "WHERE user = ?1 ORDER BY id");
  select.Bind(1, user);
  std::vector<BackedUpSms> messages;
  while (select.Step()) {
    messages.push_back({select.Text(0), select.Text(1), select.Text(2), select.Text(3),
                        select.Text(4), select.Text(5)});
  }
  if (select.Failed()) return E_FAIL;
  out = std::move(messages);
  return S_OK;
}

}  // namespace orv::service
