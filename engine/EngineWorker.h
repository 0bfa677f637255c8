// The engine's own thread for work that must neither run under the engine
// lock nor hold up the thread that asks for it: starting and stopping the push
// tunnel and disconnecting (they join threads that post events, which take
// the engine lock), and finishing a cancel (which needs the engine lock that
// the user-interface thread never waits for). Tasks run one at a time, in
// the order they were posted.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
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
  bool Post(std::function<void()> task);
  // Runs every task queued so far (and any they queue), then ends and joins
  // the thread. Not to be called from a task. Idempotent.
  void Stop();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool accepting_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace orv
