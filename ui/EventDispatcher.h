// The thread through which the user interface reaches the engine. Posting
// or cancelling an event, and the application calls that may wait for the
// engine lock, run here, one at a time and in order, never on the user-
// interface thread: an operation may hold the engine lock while it waits
// for the main window to answer a question, and the main window must stay
// free to answer it (and to animate its busy indicator meanwhile).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "events/IEvent.h"
#include "events/IEventReporter.h"
#include "platform/ResultCodes.h"

namespace orv {

class EventDispatcher {
 public:
  // `reporter` is borrowed until Finish's last task has run.
  explicit EventDispatcher(IEventReporter& reporter);
  // Runs what is queued, then ends the thread.
  ~EventDispatcher();
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  // Hands the event to the engine's PostEvent and returns its handle (only
  // for Cancel; never dereferenced).
  const IEvent* Post(std::unique_ptr<IEvent> event);
  // Calls CancelEvent(handle), then `done` with its result, on this thread.
  void Cancel(const IEvent* handle, std::function<void(Result)> done);
  // Runs `task` on this thread after everything queued before it.
  void Run(std::function<void()> task);
  // Queues `last`; everything queued after it is dropped unrun (events are
  // freed unposted), because the engine is gone once `last` has run.
  void Finish(std::function<void()> last);
  // Blocks until everything queued so far has run (tests).
  void AwaitIdle();

 private:
  void Loop();
  void Queue(std::function<void()> task, bool last);

  IEventReporter& reporter_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> tasks_;
  bool running_ = false;  // a task is being run
  bool finished_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace orv
