/*
 * Runs a background thread that moves queued notices from the store to the tunnel server and
 * periodically clears expired sessions. Between rounds it sleeps on a condition variable until the
 * poll interval ends or another thread sets a flag. The mutex guards just the two flags and is not
 * held while the store or the tunnel works, so Wake need not wait for a round to finish.
 */
#include "service/NoticePump.h"

#include "platform/Clock.h"

namespace orv::service {

NoticePump::NoticePump(ServiceContext& context, TunnelServer& tunnel)
    : context_(context), tunnel_(tunnel) {}

NoticePump::~NoticePump() { Stop(); }

Result NoticePump::Start(std::string& error) {
  try {
    thread_ = std::thread([this] { Loop(); });
  } catch (const std::exception&) {
    error = "cannot start the notice thread";
    return E_FAIL;
  }
  return S_OK;
}

void NoticePump::Stop() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  // The joinable test lets Stop run twice, as when the destructor follows an explicit call, or
  // without a started thread.
  if (thread_.joinable()) thread_.join();
}

void NoticePump::Wake() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    woken_ = true;
  }
  changed_.notify_all();
}

void NoticePump::Loop() {
  std::int64_t nextPurge = Clock().SteadyMs() + context_.options.purgeEveryMs;
  while (WaitForWork()) {
    PumpOnce();
    // The purge is checked only after a round, so it can come late by about one poll interval.
    if (Clock().SteadyMs() >= nextPurge) {
      PurgeSessions();
      nextPurge = Clock().SteadyMs() + context_.options.purgeEveryMs;
    }
  }
}

// Waits for a wake-up or the poll interval; false once stopping.
bool NoticePump::WaitForWork() {
  std::unique_lock<std::mutex> lock(mutex_);
  Clock().WaitFor(changed_, lock, context_.options.noticePollMs,
                  [this] { return stopping_ || woken_; });
  // Cleared before the queue is read: a Wake during the round sets it again and the next wait ends
  // at once. Several wakes before that merge into one round.
  woken_ = false;
  return !stopping_;
}

void NoticePump::PumpOnce() {
  std::vector<Notice> notices;
  if (context_.store.notices().TakeQueued(notices) != S_OK) {
    context_.log.Info("notices: cannot read the queue (database busy?)");
    return;
  }
  if (!notices.empty()) tunnel_.Deliver(std::move(notices));
}

void NoticePump::PurgeSessions() {
  std::vector<std::string> expired;
  if (context_.store.sessions().PurgeExpired(expired) != S_OK) {
    context_.log.Info("sessions: cannot remove expired sessions (database busy?)");
    return;
  }
  if (expired.empty()) return;
  // The count is logged before the list is moved away below.
  context_.log.Info("sessions: " + std::to_string(expired.size()) + " expired");
  tunnel_.EndSessions(std::move(expired));
}

}  // namespace orv::service
