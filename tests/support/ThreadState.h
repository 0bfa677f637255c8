// What another thread of this process is doing right now, as the kernel
// reports it: the state event for "the thread is blocked in a wait for its
// socket", after which a test may shut that socket down knowing that it
// wakes a wait that really blocks.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "tests/support/Eventually.h"

namespace orv::test {

inline int CurrentThreadId() { return static_cast<int>(::syscall(SYS_gettid)); }

// True when thread `tid` of this process sits in poll or ppoll.
inline bool InPoll(int tid) {
  std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  if (!(file >> number)) return false;
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

// True when thread `tid` of this process sits in a poll or ppoll that has
// no time-out: it wakes only for its descriptors.
inline bool InPollWithoutTimeOut(int tid) {
  std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  unsigned long long fds = 0, count = 0, timeout = 0;
  if (!(file >> number >> std::hex >> fds >> count >> timeout)) return false;
#ifdef SYS_poll
  if (number == SYS_poll) return static_cast<int>(timeout) == -1;
#endif
  return number == SYS_ppoll && timeout == 0;  // ppoll: no timespec
}

// Waits, at most `limit` of real time, until thread `tid` is blocked in
// poll or ppoll.
inline bool AwaitBlockedInPoll(int tid,
                               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  return Eventually([tid] { return InPoll(tid); }, limit);
}

}  // namespace orv::test
