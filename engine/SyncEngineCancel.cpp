// Withdrawing an event. CancelEvent runs on the user-interface thread and
// never waits for the engine lock, which an I/O thread may hold while it
// waits for that very thread. It settles under the hand-over lock what it
// can (a waiting event leaves the queue), asks the session to abandon a
// running exchange with no engine lock held, and leaves the release of the
// current event to the engine's worker thread.
#include <new>

#include "base/Log.h"
#include "engine/SyncEngine.h"

namespace orv {

Result SyncEngine::CancelEvent(const IEvent* event) {
  if (event == nullptr) return E_FAIL;
  try {
    std::vector<std::unique_ptr<IEvent>> removed;
    CancelTarget target = CancelTarget::Unknown;
    {
      std::lock_guard<std::mutex> guard(handover_);
      if (!accepting_) return E_FAIL;
      target = ClaimCancel(event, removed);
    }
    for (const auto& gone : removed) logNumber("事件类型", gone->operation);
    switch (target) {
      case CancelTarget::Current:
        return CancelCurrent();
      case CancelTarget::Refused:
        return E_FAIL;
      case CancelTarget::Unknown:
      case CancelTarget::Waiting:
      case CancelTarget::Cancelling:
        break;
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// Under the hand-over lock. The handle is followed only once it is found to
// be the current or a waiting event, so a handle whose event has ended is
// never touched.
SyncEngine::CancelTarget SyncEngine::ClaimCancel(const IEvent* event,
                                                 std::vector<std::unique_ptr<IEvent>>& removed) {
  if (current_.get() == event) {
    if (cancel_.active) {
      return cancel_.state == CancelState::Refused ? CancelTarget::Refused
                                                   : CancelTarget::Cancelling;
    }
    if (event->category == kCatPim) removed = queue_.removeCategory(kCatPim);
    cancel_ = CancelRecord{true, run_, CancelState::InFlight};
    // No other event may start until the cancel is settled: the session's
    // Cancel would abandon that event's exchange instead.
    ++holds_;
    ++cancelCallers_;
    return CancelTarget::Current;
  }
  const std::optional<std::int32_t> category = queue_.categoryOf(event);
  if (!category) return CancelTarget::Unknown;
  if (*category == kCatPim) {
    removed = queue_.removeCategory(kCatPim);
  } else {
    removed.push_back(queue_.remove(event));
  }
  return CancelTarget::Waiting;
}

Result SyncEngine::CancelCurrent() {
  std::uint64_t run = 0;
  {
    std::lock_guard<std::mutex> guard(handover_);
    run = cancel_.run;
  }
  // The session's Cancel joins its I/O thread, which may be waiting for the
  // engine lock: no engine lock is held here. A run that has not reached
  // the session yet is refused there when it comes.
  const Result answer = session_->Cancel(run);
  {
    std::lock_guard<std::mutex> guard(handover_);
    cancel_.state = answer == S_OK ? CancelState::Succeeded : CancelState::Refused;
  }
  // Queued while this thread still counts as a caller, so that Uninitialize's
  // worker stop still runs it.
  const bool queued = worker_.Post([this] { FinishCancel(); });
  {
    std::lock_guard<std::mutex> guard(handover_);
    --cancelCallers_;
    if (!queued) {
      cancel_ = CancelRecord{};
      --holds_;
    }
  }
  handoverChanged_.notify_all();
  return answer == S_OK ? S_OK : E_FAIL;
}

// On the worker thread. A withdrawn exchange's event is released as the
// cancel's own result; a refused cancel leaves the event to its answer,
// except a run that was never sent, which has no answer to wait for.
// Either way the hold ends and a start held back meanwhile is made.
void SyncEngine::FinishCancel() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  bool withdraw = false;
  {
    std::lock_guard<std::mutex> handover(handover_);
    const bool thisRun = current_ && cancel_.run == run_;
    withdraw = thisRun && (cancel_.state == CancelState::Succeeded || unsentRun_ == run_);
    cancel_ = CancelRecord{};
  }
  if (withdraw) DropCancelledRun();
  EndHold();
}

// The current event ends as cancelled: no report, and the keep-alive comes
// back soon to carry on with the queue.
void SyncEngine::DropCancelledRun() {
  ReleaseCurrent();
  Clear(kBusy | kWaiting | kSending);
  if (LoggedInSetting()) RescheduleTimer(kRetryInterval);
}

}  // namespace orv
