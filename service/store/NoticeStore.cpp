/*
 * Writes each notice to two tables in one transaction: pending, read per user, and outbox, read
 * for all users at once. Once that is committed, Wake tells the listener of this process or,
 * without one, the process serving the data directory. The Take methods read and delete in one
 * transaction and hand over their result only after the commit, so a failed call leaves the
 * caller's vector as it was. The database mutex and listenerMutex_ are never held together here.
 */
#include "service/store/NoticeStore.h"

#include "service/store/Statement.h"
#include "service/store/WakeUp.h"

namespace orv::service {

Result NoticeStore::Notify(const std::string& user, const std::string& keyword) {
  {
    // This block ends before Wake, so the database mutex is free when the listener runs and the
    // listener may call TakeQueued on the same thread.
    std::lock_guard<std::mutex> guard(db_.Mutex());
    Transaction transaction(db_);
    // A keyword already pending keeps its row and its place, while outbox takes a row per call:
    // notifying the same keyword twice leaves one pending and two queued.
    Statement pend(db_, "INSERT OR IGNORE INTO pending(user, keyword) VALUES(?1, ?2)");
    pend.Bind(1, user).Bind(2, keyword);
    Statement queue(db_, "INSERT INTO outbox(user, keyword) VALUES(?1, ?2)");
    queue.Bind(1, user).Bind(2, keyword);
    if (!transaction.Began() || pend.Run() != S_OK || queue.Run() != S_OK ||
        transaction.Commit() != S_OK) {
      return E_FAIL;
    }
  }
  Wake();
  return S_OK;
}

void NoticeStore::Wake() {
  std::function<void()> listener;
  {
    std::lock_guard<std::mutex> guard(listenerMutex_);
    // The copy is called without the lock, so a listener may itself call SetListener. A call under
    // way can still run the old listener after SetListener has returned.
    listener = listener_;
  }
  if (listener) {
    listener();
  } else {
    SendWakeUp(dataDir_);
  }
}

Result NoticeStore::TakePending(const std::string& user, std::vector<std::string>& keywords) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Transaction transaction(db_);
  if (!transaction.Began()) return E_FAIL;
  Statement select(db_, "SELECT keyword FROM pending WHERE user = ?1 ORDER BY seq");
  select.Bind(1, user);
  std::vector<std::string> found;
  while (select.Step()) found.push_back(select.Text(0));
  // Names all the user's rows, so it must share the lock and transaction of the select, or a
  // keyword added in between would be deleted unread.
  Statement remove(db_, "DELETE FROM pending WHERE user = ?1");
  remove.Bind(1, user);
  if (select.Failed() || remove.Run() != S_OK || transaction.Commit() != S_OK) return E_FAIL;
  keywords = std::move(found);
  return S_OK;
}

Result NoticeStore::Pending(const std::string& user, std::vector<std::string>& keywords) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement select(db_, "SELECT keyword FROM pending WHERE user = ?1 ORDER BY seq");
  select.Bind(1, user);
  std::vector<std::string> found;
  while (select.Step()) found.push_back(select.Text(0));
  if (select.Failed()) return E_FAIL;
  keywords = std::move(found);
  return S_OK;
}

Result NoticeStore::TakeQueued(std::vector<Notice>& notices) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Transaction transaction(db_);
  if (!transaction.Began()) return E_FAIL;
  Statement select(db_, "SELECT seq, user, keyword FROM outbox ORDER BY seq");
  std::vector<Notice> found;
  std::int64_t last = 0;
  while (select.Step()) {
    // Rows come in seq order, so last ends as the highest seq read: after 5, 6 and 9 the delete
    // takes those up to 9, and a later row waits for the next call.
    last = select.Int(0);
    found.push_back({select.Text(1), select.Text(2)});
  }
  Statement remove(db_, "DELETE FROM outbox WHERE seq <= ?1");
  remove.Bind(1, last);
  if (select.Failed() || remove.Run() != S_OK || transaction.Commit() != S_OK) return E_FAIL;
  notices = std::move(found);
  return S_OK;
}

void NoticeStore::SetListener(std::function<void()> listener) {
  std::lock_guard<std::mutex> guard(listenerMutex_);
  listener_ = std::move(listener);
}

}  // namespace orv::service
