#include "service/store/OutboxStore.h"

#include "service/store/Statement.h"

namespace orv::service {
namespace {

// Recipients are kept one per line: an address has no line break.
std::string Joined(const std::vector<std::string>& recipients) {
  std::string joined;
  for (const std::string& recipient : recipients) {
    if (!joined.empty()) joined += '\n';
    joined += recipient;
  }
  return joined;
}

std::vector<std::string> Split(const std::string& joined) {
  std::vector<std::string> recipients;
  std::size_t start = 0;
  while (start < joined.size()) {
    const std::size_t end = std::min(joined.find('\n', start), joined.size());
    recipients.push_back(joined.substr(start, end - start));
    start = end + 1;
  }
  return recipients;
}

}  // namespace

Result OutboxStore::Add(QueuedMail& mail) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement insert(db_,
                   "INSERT INTO outgoing_mail(user, sender, recipients, queued_ms, message) "
                   "VALUES(?1, ?2, ?3, ?4, ?5)");
  insert.Bind(1, mail.user)
      .Bind(2, mail.sender)
      .Bind(3, Joined(mail.recipients))
      .Bind(4, mail.queuedMs)
      .BindBlob(5, mail.message);
  if (insert.Run() != S_OK) return E_FAIL;
  mail.id = sqlite3_last_insert_rowid(db_.Handle());
  mail.messageBytes = static_cast<std::int64_t>(mail.message.size());
  return S_OK;
}

Result OutboxStore::List(std::vector<QueuedMail>& out) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement select(
      db_,
      "SELECT id, user, sender, recipients, queued_ms, length(message) FROM outgoing_mail "
      "ORDER BY id");
  std::vector<QueuedMail> mails;
  while (select.Step()) {
    QueuedMail mail;
    mail.id = select.Int(0);
    mail.user = select.Text(1);
    mail.sender = select.Text(2);
    mail.recipients = Split(select.Text(3));
    mail.queuedMs = select.Int(4);
    mail.messageBytes = select.Int(5);
    mails.push_back(std::move(mail));
  }
  if (select.Failed()) return E_FAIL;
  out = std::move(mails);
  return S_OK;
}

}  // namespace orv::service
