/*
 * Waits for stop signals on a dedicated thread and runs the callback there. BlockInProgram has to
 * come first, because sigwait needs the signals blocked.
 */
#include "platform/StopSignals.h"

#include <pthread.h>

namespace orv {

// SIGUSR1 only wakes the thread when the object goes.
sigset_t StopSignalThread::Signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGUSR1}) sigaddset(&set, signal);
  return set;
}

void StopSignalThread::BlockInProgram() {
  const sigset_t set = Signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

StopSignalThread::StopSignalThread(std::function<void()> onStop) : onStop_(std::move(onStop)) {
  thread_ = std::thread([this] { Run(); });
}

StopSignalThread::~StopSignalThread() {
  // The flag is set before the signal, so the woken thread sees it and returns; a SIGUSR1 from
  // elsewhere finds it false and is ignored.
  done_.store(true);
  pthread_kill(thread_.native_handle(), SIGUSR1);
  thread_.join();
}

void StopSignalThread::Run() {
  const sigset_t set = Signals();
  for (;;) {
    int received = 0;
    if (sigwait(&set, &received) != 0) continue;
    if (received == SIGUSR1) {
      if (done_.load()) return;
      continue;
    }
    onStop_();
  }
}

}  // namespace orv
