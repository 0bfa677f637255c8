// A message queue for a thread that runs it: the stand-in for a thread's own
// message loop (get, dispatch, until the quit message). Other threads post
// tasks; the owning thread runs them one at a time, in the order posted.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace orv {

class MessageLoop {
 public:
  MessageLoop() = default;
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  // Queues `task` for the thread that runs the loop. Any thread may call it.
  // Returns false (the task is dropped) once the quit message was posted.
  [[nodiscard]] bool Post(std::function<void()> task);
  // Posts the quit message: Run returns after the tasks posted before it.
  void Quit();
  // Runs tasks in order until the quit message; returns at once after it.
  void Run();
  // Runs the tasks queued now without waiting for more; returns how many
  // ran. For threads that poll their loop (tests).
  int RunPending();

 private:
  // Runs the first task (with the lock released); false at the quit message.
  bool RunNext(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool quitPosted_ = false;
  bool quitReached_ = false;
};

}  // namespace orv
