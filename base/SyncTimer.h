// A periodic timer that calls its observer on a thread of its own. Every
// Start makes a new timer thread; a generation number makes the thread of an
// earlier Start end without calling the observer again, so Start, Stop,
// Restart and SetInterval are safe from any thread, OnTimer included.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/ITimer.h"

namespace orv {

class SyncTimer final : public ITimer {
 public:
  SyncTimer() = default;
  // Stops the timer and joins every thread it started.
  ~SyncTimer() override;
  SyncTimer(const SyncTimer&) = delete;
  SyncTimer& operator=(const SyncTimer&) = delete;

  // Starts a timer thread unless one runs; never blocks.
  void Start() override;
  // After Stop returns no observer call is running or will run, unless Stop
  // was called from OnTimer itself (then that call finishes and the thread
  // ends). Stop waits for a running OnTimer: do not call it while holding a
  // lock that OnTimer takes; use Reschedule there.
  void Stop() override;
  void SetObserver(ITimerObserver* observer) override;
  // Takes effect at the next wait.
  void SetInterval(int seconds) override;
  // The next expiry comes one full interval after this call.
  void Restart();
  // Sets the interval and makes the next expiry come one full interval from
  // now, starting the timer when it is stopped. Never blocks, so it may be
  // called while holding locks that OnTimer takes.
  void Reschedule(int seconds);
  bool IsRunning();

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  void Run(std::uint64_t generation, std::shared_ptr<std::atomic<bool>> finished);
  void StartLocked();
  // Joins finished workers (all of them when `all`), except the calling thread.
  void JoinWorkers(bool all);

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopped_ = true;
  bool restart_ = false;
  std::int64_t intervalMs_ = 0;
  ITimerObserver* observer_ = nullptr;
  std::uint64_t generation_ = 0;
  std::vector<Worker> workers_;
};

}  // namespace orv
