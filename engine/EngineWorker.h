// The engine's own thread for work that must neither run under the engine
// lock nor hold up the thread that asks for it: starting and stopping the push
// tunnel and disconnecting (they join threads that post events, which take
// the engine lock), finishing a cancel (which needs the engine lock that
// the user-interface thread never waits for), and ending a pause of the
// engine after a time. Tasks run one at a time: the immediate ones in the
// order they were posted, a delayed one once its time on the clock has come.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace orv {

class EngineWorker {
 public:
  EngineWorker() = default;
  // Stops the worker (see Stop).
  ~EngineWorker();
  EngineWorker(const EngineWorker&) = delete;
  EngineWorker& operator=(const EngineWorker&) = delete;

  // Starts the thread; does nothing when it runs.
  void Start();
  // Queues the task. False (the task is dropped) when the worker does not
  // run or has finished stopping.
  [[nodiscard]] bool Post(std::function<void()> task);
  // Queues the task to run `delayMs` from now on the clock; false as Post.
  [[nodiscard]] bool PostAfter(std::int64_t delayMs, std::function<void()> task);
  // Runs every task queued so far (and any they queue), the delayed ones at
  // once, then ends and joins the thread. Not to be called from a task.
  // Idempotent.
  void Stop();

 private:
  void Run();
  // Under the lock: the next task to run now, or an empty one.
  std::function<void()> TakeDue();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::multimap<std::int64_t, std::function<void()>> delayed_;  // by their time on the clock
  bool accepting_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace orv
