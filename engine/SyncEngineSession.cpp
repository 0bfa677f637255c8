// The life of the service's session as the engine sees it: whether it has
// been proven since its login, and what happens when a fresh session is
// refused (407, or the tunnel's "ERROR", before anything succeeded on it).
// Logging in again at once would only bring another refused session, at
// network speed; the engine leaves the next login to its keep-alive timer
// (60 s) instead. A session that worked and then expires logs in again at
// once.
#include <new>

#include "base/Log.h"
#include "engine/SyncEngine.h"
#include "events/EventKinds.h"
#include "events/Report.h"

namespace orv {

// The tunnel's events. "ERROR" asks for a login: at once for a session that
// has been in use, from the timer for one refused before that.
Result SyncEngine::PostFromTunnel(std::unique_ptr<IEvent> event) {
  if (!event) return E_FAIL;
  try {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (IsLogin(*event) && (!sessionProven_ || loginDeferred_)) {
      if (!loginDeferred_) DeferLogin();
      return S_OK;
    }
    return PostLocked(std::move(event));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

void SyncEngine::SessionAccepted() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  sessionProven_ = true;
}

namespace {

bool HasScreen(const IEvent& event) {
  const auto* reportable = dynamic_cast<const IReportableEvent*>(&event);
  return reportable != nullptr && reportable->GetWindow() != 0;
}

}  // namespace

// Engine lock held. The session is of no use any more. A screen that waits
// is told now (407) instead of waiting for a login that may be refused
// again; what the service or the engine posted stays queued for the
// timer's login.
void SyncEngine::DeferLogin() {
  logText("新会话被服务拒绝，由定时器稍后重新登录");
  QueueTunnelStop();
  Clear(kLoggedIn);
  loginDeferred_ = true;
  if (LoggedInSetting()) RescheduleTimer(kRetryInterval);
  for (const auto& refused : queue_.removeIf(HasScreen)) {
    ReportResult(*refused, E_SESSION_INVALID);
    logNumber("事件类型", refused->operation);
  }
}

// While the login waits for the timer, nothing but a screen's request starts
// one (the user asked for it); what the service or the engine posted waits.
bool SyncEngine::HeldForTheTimer(const IEvent& event) {
  return loginDeferred_ && !IsLoginOrRegister(event) && !HasScreen(event);
}

}  // namespace orv
