/*
 * Keeps outgoing mail in outgoing_mail and its failed attempts in outgoing_tries, which has no row
 * for a mail until Postpone writes one. Add stores a mail and then calls the listener. NextDue
 * picks the mail to try but leaves it queued, so its caller must follow with Remove or Postpone,
 * or the next call can return the same mail. The queries join both tables and read a missing tries
 * row as no attempts, due at time 0. Each method holds the database mutex while it uses the
 * database.
 */
#include "service/store/OutboxStore.h"

#include <cstdint>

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
    // For the last recipient find gives npos, which min turns into the size; npos + 1 would wrap
    // to 0 and the loop would never end. With "a\nbc" the ends are 1 and 4, and start goes from 0
    // to 2 to 5, past the size of 4. An empty string gives no recipients.
    const std::size_t end = std::min(joined.find('\n', start), joined.size());
    recipients.push_back(joined.substr(start, end - start));
    start = end + 1;
  }
  return recipients;
}

}  // namespace

Result OutboxStore::Add(QueuedMail& mail) {
  {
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
    // SQLite keeps the last row id per connection, so it is read before the mutex is released and
    // another thread can insert.
    mail.id = sqlite3_last_insert_rowid(db_.Handle());
    mail.messageBytes = static_cast<std::int64_t>(mail.message.size());
  }
  // The database mutex is free by now, so the listener may use the store's queries. It runs with
  // listenerMutex_ held and must not call SetListener; in return, the old listener is no longer
  // running once SetListener has returned.
  std::lock_guard<std::mutex> guard(listenerMutex_);
  if (listener_) listener_();
  return S_OK;
}

void OutboxStore::SetListener(std::function<void()> listener) {
  std::lock_guard<std::mutex> guard(listenerMutex_);
  listener_ = std::move(listener);
}

Result OutboxStore::NextDue(std::int64_t nowMs, QueuedMail& mail, bool& found,
                            std::int64_t& nextTryMs) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  // A mail never tried sorts as 0 and comes before a postponed one: with mail 1 postponed to 5000
  // and mails 2 and 3 new, mail 2 is first. The id settles ties, oldest first.
  Statement select(
      db_,
      "SELECT m.id, m.user, m.sender, m.recipients, m.queued_ms, m.message, "
      "coalesce(t.attempts, 0), coalesce(t.next_try_ms, 0), coalesce(t.last_error, '') "
      "FROM outgoing_mail m LEFT JOIN outgoing_tries t ON t.mail_id = m.id "
      "ORDER BY coalesce(t.next_try_ms, 0), m.id LIMIT 1");
  // Set before the first step, so an empty queue and a failed query both leave these values.
  found = false;
  nextTryMs = INT64_MAX;
  if (!select.Step()) return select.Failed() ? E_FAIL : S_OK;
  nextTryMs = select.Int(7);
  // The row has the earliest time of all, so when it is not due, none is. At nowMs 4000 with a
  // next try at 5000, found stays false, nextTryMs is 5000 and mail is untouched; at exactly 5000
  // it is due.
  if (nextTryMs > nowMs) return S_OK;
  found = true;
  mail.id = select.Int(0);
  mail.user = select.Text(1);
  mail.sender = select.Text(2);
  mail.recipients = Split(select.Text(3));
  mail.queuedMs = select.Int(4);
  mail.message = select.Blob(5);
  mail.messageBytes = static_cast<std::int64_t>(mail.message.size());
  mail.attempts = static_cast<int>(select.Int(6));
  mail.nextTryMs = nextTryMs;
  mail.lastError = select.Text(8);
  return S_OK;
}

Result OutboxStore::Postpone(std::int64_t id, int attempts, std::int64_t nextTryMs,
                             const std::string& error) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement upsert(db_,
                   "INSERT OR REPLACE INTO outgoing_tries(mail_id, attempts, next_try_ms, "
                   "last_error) VALUES(?1, ?2, ?3, ?4)");
  // The count is stored as passed, not added to the old one, so the caller gives the new total.
  upsert.Bind(1, id).Bind(2, static_cast<std::int64_t>(attempts)).Bind(3, nextTryMs).Bind(4, error);
  return upsert.Run() == S_OK ? S_OK : E_FAIL;
}

Result OutboxStore::Remove(std::int64_t id) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  // Both deletes must take effect together: a mail that lost only its tries row would be due at
  // once with no attempts counted. Deleted rows are not counted, so an id that is not queued is
  // not reported.
  Transaction transaction(db_);
  if (!transaction.Began()) return E_FAIL;
  Statement tries(db_, "DELETE FROM outgoing_tries WHERE mail_id = ?1");
  tries.Bind(1, id);
  if (tries.Run() != S_OK) return E_FAIL;
  Statement mail(db_, "DELETE FROM outgoing_mail WHERE id = ?1");
  mail.Bind(1, id);
  if (mail.Run() != S_OK) return E_FAIL;
  return transaction.Commit();
}

Result OutboxStore::List(std::vector<QueuedMail>& out) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  // Add binds the message as a blob, so length() counts bytes, and List learns the size without
  // fetching the message.
  Statement select(
      db_,
      "SELECT m.id, m.user, m.sender, m.recipients, m.queued_ms, length(m.message), "
      "coalesce(t.attempts, 0), coalesce(t.next_try_ms, 0), coalesce(t.last_error, '') "
      "FROM outgoing_mail m LEFT JOIN outgoing_tries t ON t.mail_id = m.id ORDER BY m.id");
  std::vector<QueuedMail> mails;
  while (select.Step()) {
    QueuedMail mail;
    mail.id = select.Int(0);
    mail.user = select.Text(1);
    mail.sender = select.Text(2);
    mail.recipients = Split(select.Text(3));
    mail.queuedMs = select.Int(4);
    mail.messageBytes = select.Int(5);
    mail.attempts = static_cast<int>(select.Int(6));
    mail.nextTryMs = select.Int(7);
    mail.lastError = select.Text(8);
    mails.push_back(std::move(mail));
  }
  if (select.Failed()) return E_FAIL;
  out = std::move(mails);
  return S_OK;
}

Result OutboxStore::Usage(const std::string& user, std::int64_t& count, std::int64_t& bytes) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement select(db_,
                   "SELECT count(*), coalesce(sum(length(message)), 0) FROM outgoing_mail "
                   "WHERE user = ?1");
  select.Bind(1, user);
  // An aggregate without GROUP BY gives one row even when no mail matches, so a missing row means
  // failure. The sum over no rows is NULL, which coalesce makes 0.
  if (!select.Step()) return E_FAIL;
  count = select.Int(0);
  bytes = select.Int(1);
  return S_OK;
}

}  // namespace orv::service
