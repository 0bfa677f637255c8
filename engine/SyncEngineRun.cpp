// Posting and running events: which event is current, the queue behind it,
// and the login that runs before work while logged out.
#include <algorithm>
#include <new>

#include "base/Log.h"
#include "engine/SyncEngine.h"
#include "events/EventKinds.h"
#include "events/Events.h"
#include "events/Report.h"

namespace orv {
namespace {

// The work that notifications ask for (tunnel lines, keep-alive keywords,
// the timer): events without a payload, so one waiting does all of it.
bool IsNotificationWork(const IEvent& event) {
  switch (event.category) {
    case kCatSession:
      return event.operation == kOpNoop;
    case kCatMail:
      return event.operation == kOpList;
    case kCatAccount:
    case kCatFilter:
    case kCatSyncConfig:
    case kCatAccountStatus:
    case kCatRss:
    case kCatNewsFlash:
      return event.operation == kOpFetch;
    default:
      return false;
  }
}

bool FromScreen(const IEvent& event) {
  const auto* reportable = dynamic_cast<const IReportableEvent*>(&event);
  return reportable != nullptr && reportable->GetWindow() != 0;
}

}  // namespace

Result SyncEngine::PostEvent(std::unique_ptr<IEvent> event) {
  if (!event) return E_FAIL;
  try {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return PostLocked(std::move(event));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

Result SyncEngine::PostLocked(std::unique_ptr<IEvent> event) {
  {
    std::lock_guard<std::mutex> guard(handover_);
    if (!accepting_) return E_FAIL;
  }
  if (AlreadyWaiting(*event)) return S_OK;
  if (Has(kBusy)) {
    queue_.push(std::move(event));
    return S_OK;
  }
  if (!IsOnline()) (void)Start();  // only sets the state bits; it cannot fail
  if (Has(kLoggedIn) || IsLoginOrRegister(*event)) {
    if (MayStart()) return RunNow(std::move(event));
    queue_.push(std::move(event));
    return S_OK;
  }
  // Logged out: the event waits for a login that runs first, or, after a
  // refused session, for the timer's.
  if (HeldForTheTimer(*event)) {
    queue_.push(std::move(event));
    return S_OK;
  }
  const std::int32_t loginPriority = std::max(kPriorityLogin, event->priority);
  queue_.push(std::move(event));
  return StartOrQueueLogin(loginPriority);
}

// A notification whose work already waits adds nothing, so that a service
// that repeats a keyword while an exchange is outstanding cannot make the
// queue grow without bound. A screen's event is never merged: its screen
// waits for its own result.
// Every list names all the mail not fetched yet, so a second fetch of a
// mail whose fetch waits would only write that mail twice.
bool SyncEngine::AlreadyWaiting(const IEvent& event) {
  if (IsNewMailFetch(event)) {
    const std::string& identity = static_cast<const EventFetchEmail&>(event).identity;
    return queue_.any([&](const IEvent& waiting) { return IsNewMailFetchOf(waiting, identity); });
  }
  if (FromScreen(event) || !IsNotificationWork(event)) return false;
  return queue_.any([&](const IEvent& waiting) {
    return waiting.category == event.category && waiting.operation == event.operation;
  });
}

bool SyncEngine::MayStart() {
  std::lock_guard<std::mutex> guard(handover_);
  if (!accepting_) return false;
  if (holds_ == 0) return true;
  startOwed_ = true;
  return false;
}

Result SyncEngine::RunNow(std::unique_ptr<IEvent> event) {
  {
    std::lock_guard<std::mutex> guard(handover_);
    current_ = std::move(event);
    ++run_;
  }
  currentAttempts_ = EventAttempts{};
  Set(kBusy);
  Result result = S_OK;
  if (SendCurrent(result)) return S_OK;
  ProcessNext();
  return result;
}

// Builds the current event's request and hands it to the session. False,
// with the event released, when there is no request to send.
bool SyncEngine::SendCurrent(Result& result) {
  Request request;
  logic_ = factory_->CreateLogic(*current_);
  if (!logic_) {
    // No operation serves this event; tell a waiting screen instead of
    // leaving it waiting.
    ReportResult(*current_, E_FAIL);
    result = E_FAIL;
  } else {
    result = logic_->BuildRequest(request);
  }
  if (result != S_OK) {
    Clear(kBusy | kWaiting | kSending);
    ReleaseCurrent();
    return false;
  }
  Set(kSending | kBusy);
  const std::uint64_t run = run_;
  if (beforeSend_) beforeSend_();
  // A run that a cancel has claimed is never sent: the cancel has already
  // told the screen that it was withdrawn, and its end releases the event.
  if (CancelClaimsCurrent(false)) {
    unsentRun_ = run;
    return true;
  }
  const Result sent = session_->Send(request, run);
  // A session that could not start the exchange reports nothing more: the
  // event ends as after a transport failure instead of staying current.
  if (sent != S_OK && IsCurrentRun(run)) OnSessionError(sent);
  return true;
}

void SyncEngine::ProcessNext() {
  while (TakeNext()) {
    Result ignored = S_OK;
    if (SendCurrent(ignored)) return;
  }
}

// Makes the first waiting event current, in one step under the hand-over
// lock so that a cancel always finds the event in one place or the other.
bool SyncEngine::TakeNext() {
  std::lock_guard<std::mutex> guard(handover_);
  if (accepting_ && holds_ > 0 && !queue_.empty()) startOwed_ = true;
  EventQueue::Entry next;
  // While the login waits for the timer, only a login may start.
  const bool mayTake = !loginDeferred_ || queue_.firstIs(IsLoginOrRegister);
  if (accepting_ && holds_ == 0 && mayTake) next = queue_.pop();
  if (!next.event) {
    Clear(kBusy);
    return false;
  }
  current_ = std::move(next.event);
  ++run_;
  currentAttempts_ = next.attempts;
  Set(kBusy);
  return true;
}

void SyncEngine::ReleaseCurrent() {
  logNumber("事件类型", current_->operation);
  logic_.reset();  // it borrows the event
  std::unique_ptr<IEvent> done;
  std::lock_guard<std::mutex> guard(handover_);
  done = std::move(current_);
}

void SyncEngine::PutBackCurrent() {
  logic_.reset();
  std::lock_guard<std::mutex> guard(handover_);
  queue_.push(std::move(current_), currentAttempts_);
}

Result SyncEngine::StartOrQueueLogin(std::int32_t priority) {
  if (MayStart()) return RunNow(NewLogin(priority));
  if (!LoginWaiting(priority)) queue_.push(NewLogin(priority));
  return S_OK;
}

bool SyncEngine::LoginWaiting(std::int32_t priority) {
  return queue_.any(
      [&](const IEvent& event) { return IsLogin(event) && event.priority >= priority; });
}

std::unique_ptr<IEvent> SyncEngine::NewLogin(std::int32_t priority) {
  UserRecord user = settings_.Lock()->user;
  auto login = std::make_unique<EventLogin>(std::move(user));
  login->priority = priority;
  return login;
}

bool SyncEngine::IsCurrentRun(std::uint64_t run) { return current_ && run_ == run; }

}  // namespace orv
