/*
 * Gives each connection a list entry holding its thread, its descriptor and a done flag. The
 * worker sets the flag as its last step, and a later TryRun or Active joins the thread and erases
 * the entry.
 */
#include "service/ConnectionPool.h"

#include <exception>
#include <new>

namespace orv::service {

ConnectionPool::ConnectionPool(std::size_t limit) : limit_(limit) {}

ConnectionPool::~ConnectionPool() { JoinAll(); }

bool ConnectionPool::TryRun(UniqueFd& connection, Work work) {
  std::lock_guard<std::mutex> guard(mutex_);
  ReapLocked();
  if (slots_.size() >= limit_) return false;
  Slot* slot = nullptr;
  try {
    // The thread keeps a pointer to its slot; list elements stay in place while others come and
    // go.
    slot = &slots_.emplace_back();
  } catch (const std::bad_alloc&) {
    return false;
  }
  slot->connection = std::move(connection);
  try {
    slot->thread = std::thread([slot, work = std::move(work)] {
      work(std::move(slot->connection));
      // Pairs with the acquire load in ReapLocked; the worker does not touch the slot after this.
      slot->done.store(true, std::memory_order_release);
    });
  } catch (const std::exception&) {  // no thread: system_error or bad_alloc
    // No thread started, so the caller gets its connection back.
    connection = std::move(slot->connection);
    slots_.pop_back();
    return false;
  }
  return true;
}

std::size_t ConnectionPool::Active() {
  std::lock_guard<std::mutex> guard(mutex_);
  ReapLocked();
  return slots_.size();
}

void ConnectionPool::JoinAll() {
  std::list<Slot> all;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Moved out under the mutex but joined without it, so work still running can call Active()
    // without a deadlock.
    all.splice(all.end(), slots_);
  }
  for (Slot& slot : all) {
    if (slot.thread.joinable()) slot.thread.join();
  }
}

void ConnectionPool::ReapLocked() {
  for (auto it = slots_.begin(); it != slots_.end();) {
    if (it->done.load(std::memory_order_acquire)) {
      it->thread.join();
      it = slots_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace orv::service
