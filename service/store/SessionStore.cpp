#include "service/store/SessionStore.h"

#include "service/base/PasswordHash.h"
#include "service/base/Random.h"
#include "service/base/ServiceTime.h"
#include "service/store/Statement.h"

namespace orv::service {
namespace {

constexpr std::size_t kSessionIdBytes = 16;

}  // namespace

Result SessionStore::Create(const std::string& user, std::string& id) {
  std::string fresh;
  if (RandomHex(kSessionIdBytes, fresh) != S_OK) return E_FAIL;
  const std::string digest = Sha256Hex(fresh);
  if (digest.empty()) return E_FAIL;
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement insert(db_, "INSERT INTO sessions(digest, user, last_used_ms) VALUES(?1, ?2, ?3)");
  insert.Bind(1, digest).Bind(2, user).Bind(3, UtcNowMs());
  if (insert.Run() != S_OK) return E_FAIL;
  id = std::move(fresh);
  return S_OK;
}

Result SessionStore::Resolve(const std::string& id, std::string& user) {
  if (id.empty()) return E_SESSION_INVALID;
  const std::string digest = Sha256Hex(id);
  const std::int64_t now = UtcNowMs();
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement select(db_, "SELECT user, last_used_ms FROM sessions WHERE digest = ?1");
  select.Bind(1, digest);
  if (!select.Step()) return select.Failed() ? E_FAIL : E_SESSION_INVALID;
  const std::string owner = select.Text(0);
  if (now - select.Int(1) >= idleMs_) {
    Statement remove(db_, "DELETE FROM sessions WHERE digest = ?1");
    remove.Bind(1, digest);
    return remove.Run() == S_OK ? E_SESSION_INVALID : E_FAIL;
  }
  Statement touch(db_, "UPDATE sessions SET last_used_ms = ?2 WHERE digest = ?1");
  touch.Bind(1, digest).Bind(2, now);
  if (touch.Run() != S_OK) return E_FAIL;
  user = owner;
  return S_OK;
}

Result SessionStore::PurgeExpired(std::vector<std::string>& digests) {
  const std::int64_t cutoff = UtcNowMs() - idleMs_;
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Transaction transaction(db_);
  if (!transaction.Began()) return E_FAIL;
  Statement select(db_, "SELECT digest FROM sessions WHERE last_used_ms <= ?1");
  select.Bind(1, cutoff);
  std::vector<std::string> found;
  while (select.Step()) found.push_back(select.Text(0));
  Statement remove(db_, "DELETE FROM sessions WHERE last_used_ms <= ?1");
  remove.Bind(1, cutoff);
  if (select.Failed() || remove.Run() != S_OK || transaction.Commit() != S_OK) return E_FAIL;
  digests = std::move(found);
  return S_OK;
}

Result SessionStore::EndAllOf(const std::string& user, const std::string& keepDigest) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Transaction transaction(db_);
  if (!transaction.Began()) return E_FAIL;
  Statement queue(db_,
                  "INSERT INTO ended_sessions(digest) SELECT digest FROM sessions WHERE user = ?1 "
                  "AND digest != ?2");
  queue.Bind(1, user).Bind(2, keepDigest);
  Statement remove(db_, "DELETE FROM sessions WHERE user = ?1 AND digest != ?2");
  remove.Bind(1, user).Bind(2, keepDigest);
  if (queue.Run() != S_OK || remove.Run() != S_OK) return E_FAIL;
  return transaction.Commit();
}

Result SessionStore::TakeEnded(std::vector<std::string>& digests) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Transaction transaction(db_);
  if (!transaction.Began()) return E_FAIL;
  Statement select(db_, "SELECT digest FROM ended_sessions");
  std::vector<std::string> found;
  while (select.Step()) found.push_back(select.Text(0));
  Statement remove(db_, "DELETE FROM ended_sessions");
  if (select.Failed() || remove.Run() != S_OK || transaction.Commit() != S_OK) return E_FAIL;
  digests = std::move(found);
  return S_OK;
}

}  // namespace orv::service
