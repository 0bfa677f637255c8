/*
 * Runs the timer as a loop on a worker thread that waits for a deadline and then calls the
 * observer. Each worker keeps the generation it was started with and ends once the shared counter
 * has moved on, while a restart only sets a flag that begins a new wait. Ended threads stay in a
 * list until a later call joins them.
 */
#include "base/SyncTimer.h"

#include "platform/Clock.h"

namespace orv {

SyncTimer::~SyncTimer() {
  Stop();
  JoinWorkers(true);
}

void SyncTimer::Start() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!stopped_) return;
    StartLocked();
  }
  JoinWorkers(false);
}

void SyncTimer::StartLocked() {
  stopped_ = false;
  restart_ = false;
  const std::uint64_t generation = ++generation_;
  auto finished = std::make_shared<std::atomic<bool>>(false);
  workers_.push_back(Worker{std::thread(&SyncTimer::Run, this, generation, finished), finished});
}

void SyncTimer::Stop() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!stopped_) {
      stopped_ = true;
      restart_ = false;
      ++generation_;
    }
  }
  wake_.notify_all();
  JoinWorkers(true);
}

void SyncTimer::SetObserver(ITimerObserver* observer) {
  std::lock_guard<std::mutex> guard(mutex_);
  observer_ = observer;
}

void SyncTimer::SetInterval(int seconds) {
  std::lock_guard<std::mutex> guard(mutex_);
  intervalMs_ = static_cast<std::int64_t>(seconds) * 1000;
}

void SyncTimer::Restart() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // With a 60 s interval, a Restart 20 s into the wait moves the expiry from 60 s to 80 s.
    restart_ = true;
  }
  wake_.notify_all();
}

void SyncTimer::Reschedule(int seconds) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    intervalMs_ = static_cast<std::int64_t>(seconds) * 1000;
    if (stopped_) {
      StartLocked();
    } else {
      restart_ = true;
    }
  }
  wake_.notify_all();
  JoinWorkers(false);
}

bool SyncTimer::IsRunning() {
  std::lock_guard<std::mutex> guard(mutex_);
  return !stopped_;
}

void SyncTimer::JoinWorkers(bool all) {
  std::vector<Worker> toJoin;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<Worker> kept;
    for (auto& worker : workers_) {
      // A thread cannot join itself, so a worker that calls Stop from OnTimer stays listed for a
      // later join.
      const bool self = worker.thread.get_id() == std::this_thread::get_id();
      if (!self && (all || worker.finished->load())) {
        toJoin.push_back(std::move(worker));
      } else {
        kept.push_back(std::move(worker));
      }
    }
    workers_ = std::move(kept);
  }
  // Joined without the mutex, which a worker needs in order to leave its loop.
  for (auto& worker : toJoin) worker.thread.join();
}

void SyncTimer::Run(std::uint64_t generation, std::shared_ptr<std::atomic<bool>> finished) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    const std::int64_t deadline = Clock().SteadyMs() + intervalMs_;
    const bool woken = Clock().WaitUntil(wake_, lock, deadline,
                                         [&] { return restart_ || generation != generation_; });
    // Tested before the restart flag, which may by now be meant for a newer worker.
    if (generation != generation_) break;
    if (woken) {
      // A restart: wait one full interval from now.
      restart_ = false;
      continue;
    }
    ITimerObserver* observer = observer_;
    // Released so that OnTimer can call this timer's own methods.
    lock.unlock();
    if (observer != nullptr) observer->OnTimer();
    lock.lock();
    if (generation != generation_) break;
  }
  finished->store(true);
}

}  // namespace orv
