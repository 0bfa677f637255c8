#include "service/store/FamilySchema.h"

#include "service/store/Statement.h"

namespace orv::service {
namespace {

// Mailbox passwords are kept in clear: the service needs them to collect
// the mail. They live only here, in a file only its owner may read.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user TEXT NOT NULL,
  name TEXT NOT NULL,
  display_name TEXT NOT NULL,
  address TEXT NOT NULL,
  login TEXT NOT NULL,
  password TEXT NOT NULL,
  is_default INTEGER NOT NULL,
  mailbox_type INTEGER NOT NULL,
  mailbox_id INTEGER NOT NULL,
  receive TEXT NOT NULL,
  receive_port INTEGER NOT NULL,
  receive_ssl INTEGER NOT NULL,
  send TEXT NOT NULL,
  send_port INTEGER NOT NULL,
  send_ssl INTEGER NOT NULL,
  protocol INTEGER NOT NULL,
  status INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS accounts_by_user ON accounts(user, id);
CREATE TABLE IF NOT EXISTS owned_addresses(
  address TEXT PRIMARY KEY NOT NULL,
  user TEXT NOT NULL,
  proof INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sync_settings(
  user TEXT PRIMARY KEY NOT NULL,
  allday INTEGER NOT NULL,
  starttime INTEGER NOT NULL,
  endtime INTEGER NOT NULL,
  pushtype INTEGER NOT NULL,
  filtertype INTEGER NOT NULL,
  weekday INTEGER NOT NULL,
  validtime INTEGER NOT NULL,
  accountlimit INTEGER NOT NULL,
  spacing INTEGER NOT NULL,
  download INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS filters(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user TEXT NOT NULL,
  address TEXT NOT NULL,
  address_key TEXT NOT NULL,
  type INTEGER NOT NULL,
  UNIQUE(user, address_key));
CREATE TABLE IF NOT EXISTS outgoing_mail(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user TEXT NOT NULL,
  sender TEXT NOT NULL,
  recipients TEXT NOT NULL,
  queued_ms INTEGER NOT NULL,
  message BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS outgoing_tries(
  mail_id INTEGER PRIMARY KEY NOT NULL,
  attempts INTEGER NOT NULL,
  next_try_ms INTEGER NOT NULL,
  last_error TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sms_messages(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user TEXT NOT NULL,
  folder TEXT NOT NULL,
  md5 TEXT NOT NULL,
  time TEXT NOT NULL,
  sender TEXT NOT NULL,
  recipients TEXT NOT NULL,
  content TEXT NOT NULL,
  UNIQUE(user, folder, md5));
CREATE TABLE IF NOT EXISTS reports(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user TEXT NOT NULL,
  received_ms INTEGER NOT NULL,
  filename TEXT NOT NULL,
  describe TEXT NOT NULL,
  errortype INTEGER NOT NULL,
  log BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS rss_items(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER NOT NULL,
  name TEXT NOT NULL,
  address TEXT NOT NULL,
  is_category INTEGER NOT NULL,
  owner TEXT NOT NULL);
INSERT OR IGNORE INTO rss_items(id, parent, name, address, is_category, owner)
  VALUES(1, 0, '自定义', '', 1, '');
CREATE TABLE IF NOT EXISTS rss_subscriptions(
  user TEXT NOT NULL,
  item INTEGER NOT NULL,
  PRIMARY KEY(user, item));
CREATE TABLE IF NOT EXISTS rss_limits(
  user TEXT PRIMARY KEY NOT NULL,
  max_subscriptions INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS newsflash(
  user TEXT PRIMARY KEY NOT NULL,
  city TEXT NOT NULL,
  weather INTEGER NOT NULL,
  news INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS mail_counters(
  user TEXT PRIMARY KEY NOT NULL,
  last_identity INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS delivered_mail(
  user TEXT NOT NULL,
  key TEXT NOT NULL,
  delivered_ms INTEGER NOT NULL,
  identity INTEGER NOT NULL,
  PRIMARY KEY(user, key));
CREATE TABLE IF NOT EXISTS mails(
  user TEXT NOT NULL,
  identity INTEGER NOT NULL,
  rss INTEGER NOT NULL,
  listed INTEGER NOT NULL,
  time TEXT NOT NULL,
  subject TEXT NOT NULL,
  sender TEXT NOT NULL,
  recipients_to TEXT NOT NULL,
  recipients_cc TEXT NOT NULL,
  recipients_bcc TEXT NOT NULL,
  body BLOB NOT NULL,
  received_ms INTEGER NOT NULL,
  PRIMARY KEY(user, identity));
CREATE INDEX IF NOT EXISTS mails_listed ON mails(user, listed);
CREATE TABLE IF NOT EXISTS mail_attachments(
  user TEXT NOT NULL,
  identity INTEGER NOT NULL,
  ord INTEGER NOT NULL,
  filename TEXT NOT NULL,
  summary TEXT NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY(user, identity, ord));
CREATE TABLE IF NOT EXISTS pim_items(
  sid INTEGER PRIMARY KEY AUTOINCREMENT,
  user TEXT NOT NULL,
  kind INTEGER NOT NULL,
  version INTEGER NOT NULL,
  text BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS pim_items_by_user ON pim_items(user, kind, sid);
CREATE TABLE IF NOT EXISTS mail_headers(
  user TEXT NOT NULL,
  identity INTEGER NOT NULL,
  ord INTEGER NOT NULL,
  name TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY(user, identity, ord, name));
CREATE TABLE IF NOT EXISTS taken_mail(
  user TEXT NOT NULL,
  message_id TEXT NOT NULL,
  taken_ms INTEGER NOT NULL,
  PRIMARY KEY(user, message_id));
)sql";

constexpr const char* kOwnAddressesOfOldAccounts = R"sql(
INSERT INTO owned_addresses(address, user, proof)
  SELECT lower(address), MIN(user), 1 FROM accounts GROUP BY lower(address)
  HAVING COUNT(DISTINCT user) = 1;
)sql";

[[nodiscard]] bool TableExists(Database& db, const char* name, bool& exists) {
  Statement select(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
  select.Bind(1, name);
  exists = select.Step();
  return !select.Failed();
}

}  // namespace

Result CreateFamilySchema(Database& db) {
  std::lock_guard<std::mutex> guard(db.Mutex());
  bool hadAccounts = false;
  bool hadOwners = false;
  if (!TableExists(db, "accounts", hadAccounts) || !TableExists(db, "owned_addresses", hadOwners) ||
      db.Exec(kSchema) != S_OK) {
    return E_FAIL;
  }
  // A database from before owned addresses: an address that one user alone
  // has an account for stays that user's, as given by the operator; one
  // that several users claimed belongs to none of them until it is given.
  return hadAccounts && !hadOwners ? db.Exec(kOwnAddressesOfOldAccounts) : S_OK;
}

}  // namespace orv::service
