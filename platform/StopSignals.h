// The end of a program by signal: SIGTERM (systemd's stop, the session's
// end), SIGINT and SIGHUP are taken by a thread of their own with sigwait,
// so the reaction may do anything a thread may do (lock, post, log), which
// a signal handler may not.
#pragma once

#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

namespace orv {

class StopSignalThread {
 public:
  // Blocks the stop signals in the calling thread. Called first thing in
  // main, before any thread starts, so that every thread inherits the mask
  // and only the signal thread takes them.
  static void BlockInProgram();

  // Calls `onStop` on the signal thread for every stop signal that arrives
  // until the object goes.
  explicit StopSignalThread(std::function<void()> onStop);
  ~StopSignalThread();
  StopSignalThread(const StopSignalThread&) = delete;
  StopSignalThread& operator=(const StopSignalThread&) = delete;

 private:
  static sigset_t Signals();
  void Run();

  std::function<void()> onStop_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace orv
