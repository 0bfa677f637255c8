#include "service/store/AccountStore.h"

#include "service/base/ServiceCodes.h"
#include "service/store/Statement.h"

namespace orv::service {
namespace {

constexpr const char* kColumns =
    "id, name, display_name, address, login, password, is_default, mailbox_type, mailbox_id, "
    "receive, receive_port, receive_ssl, send, send_port, send_ssl, protocol, status, "
    "EXISTS(SELECT 1 FROM owned_addresses o WHERE o.address = lower(accounts.address) AND "
    "o.user = accounts.user)";

MailboxAccount ReadAccount(Statement& row) {
  MailboxAccount account;
  account.id = row.Int(0);
  account.name = row.Text(1);
  account.displayName = row.Text(2);
  account.address = row.Text(3);
  account.login = row.Text(4);
  account.password = row.Text(5);
  account.isDefault = row.Int(6) != 0;
  account.mailboxType = static_cast<int>(row.Int(7));
  account.mailboxId = static_cast<int>(row.Int(8));
  account.receive = row.Text(9);
  account.receivePort = static_cast<int>(row.Int(10));
  account.receiveSsl = row.Int(11) != 0;
  account.send = row.Text(12);
  account.sendPort = static_cast<int>(row.Int(13));
  account.sendSsl = row.Int(14) != 0;
  account.protocol = static_cast<int>(row.Int(15));
  account.status = static_cast<int>(row.Int(16));
  account.owned = row.Int(17) != 0;
  return account;
}

// Binds the values after the id as parameters 2 to 17.
void BindValues(Statement& statement, const MailboxAccount& account) {
  statement.Bind(2, account.name)
      .Bind(3, account.displayName)
      .Bind(4, account.address)
      .Bind(5, account.login)
      .Bind(6, account.password)
      .Bind(7, std::int64_t{account.isDefault ? 1 : 0})
      .Bind(8, std::int64_t{account.mailboxType})
      .Bind(9, std::int64_t{account.mailboxId})
      .Bind(10, account.receive)
      .Bind(11, std::int64_t{account.receivePort})
      .Bind(12, std::int64_t{account.receiveSsl ? 1 : 0})
      .Bind(13, account.send)
      .Bind(14, std::int64_t{account.sendPort})
      .Bind(15, std::int64_t{account.sendSsl ? 1 : 0})
      .Bind(16, std::int64_t{account.protocol})
      .Bind(17, std::int64_t{account.status});
}

}  // namespace

Result AccountStore::List(const std::string& user, std::vector<MailboxAccount>& out) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement select(
      db_,
      (std::string("SELECT ") + kColumns + " FROM accounts WHERE user = ?1 ORDER BY id").c_str());
  select.Bind(1, user);
  std::vector<MailboxAccount> accounts;
  while (select.Step()) accounts.push_back(ReadAccount(select));
  if (select.Failed()) return E_FAIL;
  out = std::move(accounts);
  return S_OK;
}

Result AccountStore::OwnerOf(const std::string& address, std::string& user) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement select(db_, "SELECT user FROM owned_addresses WHERE address = lower(?1)");
  select.Bind(1, address);
  if (!select.Step()) return select.Failed() ? E_FAIL : kErrorNoSuchEntry;
  user = select.Text(0);
  return S_OK;
}

Result AccountStore::GiveAddress(const std::string& user, const std::string& address) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Transaction transaction(db_);
  if (!transaction.Began()) return E_FAIL;
  const Result owned = Own(user, address, kAddressGiven);
  return owned == S_OK ? transaction.Commit() : owned;
}

Result AccountStore::MarkAddressProven(const std::string& user, std::int64_t id) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Transaction transaction(db_);
  if (!transaction.Began()) return E_FAIL;
  Statement select(db_, "SELECT address FROM accounts WHERE user = ?1 AND id = ?2");
  select.Bind(1, user).Bind(2, id);
  if (!select.Step()) return select.Failed() ? E_FAIL : kErrorNoSuchEntry;
  const Result owned = Own(user, select.Text(0), kAddressProven);
  return owned == S_OK ? transaction.Commit() : owned;
}

Result AccountStore::Find(const std::string& user, std::int64_t id, MailboxAccount& out) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement select(
      db_,
      (std::string("SELECT ") + kColumns + " FROM accounts WHERE user = ?1 AND id = ?2").c_str());
  select.Bind(1, user).Bind(2, id);
  if (select.Step()) {
    out = ReadAccount(select);
    return S_OK;
  }
  return select.Failed() ? E_FAIL : kErrorNoSuchEntry;
}

Result AccountStore::Add(const std::string& user, MailboxAccount& account, int limit,
                         AddressClaim claim) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Transaction transaction(db_);
  if (!transaction.Began()) return E_FAIL;
  Statement same(db_, "SELECT 1 FROM accounts WHERE user = ?1 AND lower(address) = lower(?2)");
  same.Bind(1, user).Bind(2, account.address);
  if (same.Step()) return E_ENTRY_EXISTS;
  if (same.Failed()) return E_FAIL;
  Statement other(db_, "SELECT 1 FROM owned_addresses WHERE address = lower(?1) AND user != ?2");
  other.Bind(1, account.address).Bind(2, user);
  if (other.Step()) return E_ENTRY_EXISTS;
  if (other.Failed()) return E_FAIL;
  Statement count(db_, "SELECT COUNT(*) FROM accounts WHERE user = ?1");
  count.Bind(1, user);
  if (!count.Step()) return E_FAIL;
  if (count.Int(0) >= limit) return kErrorOverLimit;
  Statement insert(db_,
                   "INSERT INTO accounts(user, name, display_name, address, login, password, "
                   "is_default, mailbox_type, mailbox_id, receive, receive_port, receive_ssl, "
                   "send, send_port, send_ssl, protocol, status) VALUES(?1, ?2, ?3, ?4, ?5, ?6, "
                   "?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)");
  insert.Bind(1, user);
  BindValues(insert, account);
  if (insert.Run() != S_OK) return E_FAIL;
  const std::int64_t id = sqlite3_last_insert_rowid(db_.Handle());
  if (KeepOneDefault(user, account.isDefault ? id : 0) != S_OK) return E_FAIL;
  if (claim == AddressClaim::kByOperator && Own(user, account.address, kAddressGiven) != S_OK) {
    return E_FAIL;
  }
  Statement owned(db_, "SELECT 1 FROM owned_addresses WHERE address = lower(?1) AND user = ?2");
  owned.Bind(1, account.address).Bind(2, user);
  const bool isOwned = owned.Step();
  if (owned.Failed() || transaction.Commit() != S_OK) return E_FAIL;
  account.id = id;
  account.owned = isOwned;
  return S_OK;
}

Result AccountStore::Replace(const std::string& user, const MailboxAccount& account) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Transaction transaction(db_);
  if (!transaction.Began()) return E_FAIL;
  Statement update(db_,
                   "UPDATE accounts SET name = ?2, display_name = ?3, address = ?4, login = ?5, "
                   "password = ?6, is_default = ?7, mailbox_type = ?8, mailbox_id = ?9, "
                   "receive = ?10, receive_port = ?11, receive_ssl = ?12, send = ?13, "
                   "send_port = ?14, send_ssl = ?15, protocol = ?16, status = ?17 "
                   "WHERE id = ?1 AND user = ?18");
  update.Bind(1, account.id).Bind(18, user);
  BindValues(update, account);
  if (update.Run() != S_OK) return E_FAIL;
  if (sqlite3_changes(db_.Handle()) != 1) return kErrorNoSuchEntry;
  if (KeepOneDefault(user, account.isDefault ? account.id : 0) != S_OK) return E_FAIL;
  return transaction.Commit();
}

Result AccountStore::Remove(const std::string& user, std::int64_t id) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Transaction transaction(db_);
  if (!transaction.Began()) return E_FAIL;
  Statement release(db_,
                    "DELETE FROM owned_addresses WHERE user = ?2 AND proof = ?3 AND address = "
                    "(SELECT lower(address) FROM accounts WHERE id = ?1 AND user = ?2)");
  release.Bind(1, id).Bind(2, user).Bind(3, std::int64_t{kAddressProven});
  Statement remove(db_, "DELETE FROM accounts WHERE id = ?1 AND user = ?2");
  remove.Bind(1, id).Bind(2, user);
  if (release.Run() != S_OK || remove.Run() != S_OK) return E_FAIL;
  if (sqlite3_changes(db_.Handle()) != 1) return kErrorNoSuchEntry;
  if (KeepOneDefault(user, 0) != S_OK) return E_FAIL;
  return transaction.Commit();
}

Result AccountStore::SetStatus(const std::string& user, std::int64_t id, int status) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement update(db_, "UPDATE accounts SET status = ?3 WHERE id = ?1 AND user = ?2");
  update.Bind(1, id).Bind(2, user).Bind(3, std::int64_t{status});
  if (update.Run() != S_OK) return E_FAIL;
  return sqlite3_changes(db_.Handle()) == 1 ? S_OK : kErrorNoSuchEntry;
}

// `chosen` (0: none) keeps the mark alone; without a default the first
// account gets it. Runs inside the caller's transaction.
Result AccountStore::KeepOneDefault(const std::string& user, std::int64_t chosen) {
  if (chosen != 0) {
    Statement clear(db_, "UPDATE accounts SET is_default = 0 WHERE user = ?1 AND id != ?2");
    clear.Bind(1, user).Bind(2, chosen);
    if (clear.Run() != S_OK) return E_FAIL;
  }
  Statement first(db_,
                  "UPDATE accounts SET is_default = 1 WHERE id = (SELECT MIN(id) FROM accounts "
                  "WHERE user = ?1) AND NOT EXISTS (SELECT 1 FROM accounts WHERE user = ?1 AND "
                  "is_default = 1)");
  first.Bind(1, user);
  return first.Run();
}

Result AccountStore::Own(const std::string& user, const std::string& address, int proof) {
  Statement owner(db_, "SELECT user FROM owned_addresses WHERE address = lower(?1)");
  owner.Bind(1, address);
  if (owner.Step()) return owner.Text(0) == user ? S_OK : E_ENTRY_EXISTS;
  if (owner.Failed()) return E_FAIL;
  Statement insert(db_,
                   "INSERT INTO owned_addresses(address, user, proof) VALUES(lower(?1), ?2, ?3)");
  insert.Bind(1, address).Bind(2, user).Bind(3, std::int64_t{proof});
  return insert.Run();
}

}  // namespace orv::service
