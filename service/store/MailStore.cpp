#include "service/store/MailStore.h"

#include "service/base/ServiceTime.h"
#include "service/store/Statement.h"

namespace orv::service {
namespace {

constexpr std::int32_t kFirstAttachmentOrder = 2;

// Rows of `mail_headers`: the mail's own headers have order 0, an
// attachment's type the attachment's order.
constexpr std::int64_t kMailOrder = 0;
constexpr char kContentType[] = "content-type";
constexpr std::pair<const char*, std::string MailHeaders::*> kHeaderColumns[] = {
    {"message-id", &MailHeaders::messageId},  {"in-reply-to", &MailHeaders::inReplyTo},
    {"references", &MailHeaders::references}, {"reply-to", &MailHeaders::replyTo},
    {"list-id", &MailHeaders::listId},        {"list-post", &MailHeaders::listPost}};

bool AddHeader(Database& db, const std::string& user, std::int64_t identity, std::int64_t order,
               const char* name, const std::string& value) {
  if (value.empty()) return true;
  Statement add(db,
                "INSERT INTO mail_headers(user, identity, ord, name, value) "
                "VALUES(?1, ?2, ?3, ?4, ?5)");
  add.Bind(1, user).Bind(2, identity).Bind(3, order).Bind(4, std::string(name)).Bind(5, value);
  return add.Run() == S_OK;
}

// Gives the head the headers and attachment types stored for it.
bool ReadHeaders(Database& db, const std::string& user, Mail& head) {
  Statement select(db,
                   "SELECT ord, name, value FROM mail_headers WHERE user = ?1 AND identity = ?2");
  select.Bind(1, user).Bind(2, head.identity);
  while (select.Step()) {
    const std::int64_t order = select.Int(0);
    const std::string name = select.Text(1);
    if (order == kMailOrder) {
      for (const auto& [column, member] : kHeaderColumns) {
        if (name == column) head.headers.*member = select.Text(2);
      }
      continue;
    }
    for (MailAttachment& attachment : head.attachments) {
      if (attachment.order == order && name == kContentType)
        attachment.contentType = select.Text(2);
    }
  }
  return !select.Failed();
}

// The user's next identity: one more than the last one given.
bool NextIdentity(Database& db, const std::string& user, std::int64_t& identity) {
  Statement bump(db,
                 "INSERT INTO mail_counters(user, last_identity) VALUES(?1, 1) "
                 "ON CONFLICT(user) DO UPDATE SET last_identity = last_identity + 1 "
                 "RETURNING last_identity");
  bump.Bind(1, user);
  if (!bump.Step()) return false;
  identity = bump.Int(0);
  return bump.Run() == S_OK;
}

// The one column of a range query's row.
Result ReadRange(Statement& select, std::string& bytes) {
  if (!select.Step()) return select.Failed() ? E_FAIL : MAPI_E_NOT_FOUND;
  bytes = select.Blob(0);
  return select.Failed() ? E_FAIL : S_OK;
}

// Inserts `mail` under the user's next identity, inside the caller's
// transaction; the attachments get their orders.
bool Insert(Database& db, const std::string& user, Mail& mail, std::int64_t& identity) {
  if (!NextIdentity(db, user, identity)) return false;
  Statement insert(db,
                   "INSERT INTO mails(user, identity, rss, listed, time, subject, sender, "
                   "recipients_to, recipients_cc, recipients_bcc, body, received_ms) "
                   "VALUES(?1, ?2, ?3, 1, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
  insert.Bind(1, user).Bind(2, identity).Bind(3, std::int64_t{mail.rss ? 1 : 0});
  insert.Bind(4, mail.time).Bind(5, mail.subject).Bind(6, mail.from).Bind(7, mail.to);
  insert.Bind(8, mail.cc).Bind(9, mail.bcc).BindBlob(10, mail.body).Bind(11, UtcNowMs());
  if (insert.Run() != S_OK) return false;
  for (const auto& [name, member] : kHeaderColumns) {
    if (!AddHeader(db, user, identity, kMailOrder, name, mail.headers.*member)) return false;
  }
  std::int32_t order = kFirstAttachmentOrder;
  for (MailAttachment& attachment : mail.attachments) {
    attachment.order = order++;
    Statement add(db,
                  "INSERT INTO mail_attachments(user, identity, ord, filename, summary, data) "
                  "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    add.Bind(1, user).Bind(2, identity).Bind(3, std::int64_t{attachment.order});
    add.Bind(4, attachment.fileName).Bind(5, attachment.summary).BindBlob(6, attachment.data);
    if (add.Run() != S_OK ||
        !AddHeader(db, user, identity, attachment.order, kContentType, attachment.contentType)) {
      return false;
    }
  }
  return true;
}

// The mail delivered before under `key` within the window, if any.
bool DeliveredBefore(Database& db, const std::string& user, const std::string& key,
                     std::int64_t sinceMs, std::int64_t& identity) {
  Statement select(db,
                   "SELECT identity FROM delivered_mail "
                   "WHERE user = ?1 AND key = ?2 AND delivered_ms >= ?3");
  select.Bind(1, user).Bind(2, key).Bind(3, sinceMs);
  if (!select.Step()) return false;
  identity = select.Int(0);
  return true;
}

// Marks the commit of the caller's transaction synchronous=FULL on this
// connection, and NORMAL again once it is done.
class FullSync {
 public:
  explicit FullSync(Database& db) : db_(db) { ok_ = db_.Exec("PRAGMA synchronous=FULL;") == S_OK; }
  ~FullSync() {
    // NORMAL is what the connection runs with; a failure leaves FULL, only slower.
    static_cast<void>(db_.Exec("PRAGMA synchronous=NORMAL;"));
  }
  FullSync(const FullSync&) = delete;
  FullSync& operator=(const FullSync&) = delete;
  bool Ok() const { return ok_; }

 private:
  Database& db_;
  bool ok_ = false;
};

}  // namespace

Result MailStore::Add(const std::string& user, Mail& mail) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Transaction transaction(db_);
  std::int64_t identity = 0;
  if (!transaction.Began() || !Insert(db_, user, mail, identity)) return E_FAIL;
  if (transaction.Commit() != S_OK) return E_FAIL;
  mail.identity = identity;
  return S_OK;
}

Result MailStore::Deliver(const std::string& user, Mail& mail, const std::string& key,
                          std::int64_t windowMs, bool& repeated) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  const FullSync full(db_);
  if (!full.Ok()) return E_FAIL;
  Transaction transaction(db_);
  if (!transaction.Began()) return E_FAIL;
  const std::int64_t now = UtcNowMs();
  std::int64_t identity = 0;
  if (DeliveredBefore(db_, user, key, now - windowMs, identity)) {
    repeated = true;
    mail.identity = identity;
    return S_OK;  // nothing changed: the transaction ends with a rollback
  }
  if (!Insert(db_, user, mail, identity)) return E_FAIL;
  Statement forget(db_, "DELETE FROM delivered_mail WHERE user = ?1 AND delivered_ms < ?2");
  forget.Bind(1, user).Bind(2, now - windowMs);
  Statement record(db_,
                   "INSERT OR REPLACE INTO delivered_mail(user, key, delivered_ms, identity) "
                   "VALUES(?1, ?2, ?3, ?4)");
  record.Bind(1, user).Bind(2, key).Bind(3, now).Bind(4, identity);
  if (forget.Run() != S_OK || record.Run() != S_OK || transaction.Commit() != S_OK) return E_FAIL;
  repeated = false;
  mail.identity = identity;
  return S_OK;
}

Result MailStore::Listed(const std::string& user, std::vector<ListedMail>& mails) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement select(
      db_, "SELECT identity, rss FROM mails WHERE user = ?1 AND listed = 1 ORDER BY identity");
  select.Bind(1, user);
  std::vector<ListedMail> found;
  while (select.Step()) found.push_back({select.Int(0), select.Int(1) != 0});
  if (select.Failed()) return E_FAIL;
  mails = std::move(found);
  return S_OK;
}

Result MailStore::Head(const std::string& user, std::int64_t identity, Mail& mail) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement select(db_,
                   "SELECT rss, time, subject, sender, recipients_to, recipients_cc, "
                   "recipients_bcc, length(body) FROM mails WHERE user = ?1 AND identity = ?2");
  select.Bind(1, user).Bind(2, identity);
  if (!select.Step()) return select.Failed() ? E_FAIL : MAPI_E_NOT_FOUND;
  Mail head;
  head.identity = identity;
  head.rss = select.Int(0) != 0;
  head.time = select.Text(1);
  head.subject = select.Text(2);
  head.from = select.Text(3);
  head.to = select.Text(4);
  head.cc = select.Text(5);
  head.bcc = select.Text(6);
  head.bodyLength = select.Int(7);
  Statement attachments(db_,
                        "SELECT ord, filename, summary, length(data) FROM mail_attachments "
                        "WHERE user = ?1 AND identity = ?2 ORDER BY ord");
  attachments.Bind(1, user).Bind(2, identity);
  while (attachments.Step()) {
    MailAttachment attachment;
    attachment.order = static_cast<std::int32_t>(attachments.Int(0));
    attachment.fileName = attachments.Text(1);
    attachment.summary = attachments.Text(2);
    attachment.length = attachments.Int(3);
    head.attachments.push_back(std::move(attachment));
  }
  if (select.Failed() || attachments.Failed() || !ReadHeaders(db_, user, head)) return E_FAIL;
  mail = std::move(head);
  return S_OK;
}

Result MailStore::BodyRange(const std::string& user, std::int64_t identity, std::int64_t position,
                            std::int64_t length, std::string& bytes) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  // SQLite counts positions from 1.
  Statement select(db_, "SELECT substr(body, ?3, ?4) FROM mails WHERE user = ?1 AND identity = ?2");
  select.Bind(1, user).Bind(2, identity).Bind(3, position + 1).Bind(4, length);
  return ReadRange(select, bytes);
}

Result MailStore::AttachmentRange(const std::string& user, std::int64_t identity,
                                  std::int32_t order, std::int64_t position, std::int64_t length,
                                  std::string& bytes) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement select(db_,
                   "SELECT substr(data, ?4, ?5) FROM mail_attachments WHERE user = ?1 AND "
                   "identity = ?2 AND ord = ?3");
  select.Bind(1, user).Bind(2, identity).Bind(3, std::int64_t{order});
  select.Bind(4, position + 1).Bind(5, length);
  return ReadRange(select, bytes);
}

Result MailStore::Unlist(const std::string& user, std::int64_t identity) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement update(db_, "UPDATE mails SET listed = 0 WHERE user = ?1 AND identity = ?2");
  update.Bind(1, user).Bind(2, identity);
  return update.Run();
}

}  // namespace orv::service
