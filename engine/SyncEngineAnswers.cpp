// What comes back from the session: answers, transport failures, and the
// results that the login and keep-alive operations report.
#include <new>

#include "base/Log.h"
#include "engine/SyncEngine.h"
#include "events/EventKinds.h"
#include "events/Events.h"
#include "platform/Clock.h"

namespace orv {

void SyncEngine::OnRequestSent() {
  Clear(kSending);
  Set(kWaiting);
}

void SyncEngine::OnResponse(Response& response) {
  try {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // An answer for an event that was cancelled (or has ended) is dropped.
    if (!current_ || CancelClaimsCurrent(true)) return;
    Clear(kWaiting);
    const Result code = response.result;
    // A login or registration answered 407 fails like any refused login;
    // logging in again for it would only queue logins for ever.
    if (code == E_SESSION_INVALID && !IsLoginOrRegister(*current_)) {
      HandleSessionExpired(response);
    } else if (code == E_WRONG_RESPONSE) {
      HandleUnreadable(response);
    } else {
      // The service took the session: any answer but 407 proves it.
      if (!IsLoginOrRegister(*current_)) sessionProven_ = true;
      HandleAnswer(response);
    }
  } catch (const std::bad_alloc&) {
    logText("内存不足，应答未处理");
  }
}

// The service's session has expired: log in again, then send the event
// again. A session refused before anything succeeded on it (also the one
// that login brought, when the event is refused again) is not renewed at
// once: the event's operation gets the 407 and the timer logs in later, so
// no login loop can start.
void SyncEngine::HandleSessionExpired(Response& response) {
  if (currentAttempts_.sessionExpired > 0 || !sessionProven_) {
    if (currentAttempts_.sessionExpired > 0) {
      logNumber("重新登录后会话仍然无效，放弃事件类型", current_->operation);
    }
    DeferLogin();
    HandleAnswer(response);
    return;
  }
  ++currentAttempts_.sessionExpired;
  QueueTunnelStop();
  current_->priority = kPriorityRetry;
  PutBackCurrent();
  if (const Result login = StartOrQueueLogin(kPriorityRetry); login != S_OK) {
    logNumber("The login after an expired session could not start: ", login);
  }
}

// An unreadable answer is sent again once, after a pause; the second one
// goes to the operation, which reports it. The pause is a timed hold of the
// engine, not a sleep under its lock: events posted meanwhile queue at
// once, and the resend, first in the queue, starts when the hold ends.
void SyncEngine::HandleUnreadable(Response& response) {
  if (currentAttempts_.unreadable > 0) {
    logText("E_WRONG_RESPONSE 第二次");
    HandleAnswer(response);
    return;
  }
  ++currentAttempts_.unreadable;
  currentAttempts_.sessionExpired = 0;
  logText("E_WRONG_RESPONSE 第一次");
  current_->priority = kPriorityRetry;
  PutBackCurrent();
  HoldFor(kUnreadableRetryMs);
  ProcessNext();
}

void SyncEngine::HandleAnswer(Response& response) {
  (void)logic_->HandleResponse(response);  // the operation reports its result to its screen
  ReleaseCurrent();
  ProcessNext();
}

void SyncEngine::OnSessionError(Result code) {
  try {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!current_) return;  // a late report for an exchange that has ended
    if (CancelClaimsCurrent(false)) {
      DropCancelledRun();
      return;
    }
    if (IsKeepAlive(*current_) && code == E_SOCKET_CONN) {
      service_.Clear(ServiceState::kWorking);
      service_.Set(ServiceState::kNetworkFailure);
    }
    logText("被session调用,出现异常");
    transportFailed_ = true;
    logic_->OnTransportError(code);
    Clear(kBusy | kWaiting | kSending);
    KeepOrReleaseFailed();
    if (LoggedInSetting()) RescheduleTimer(kRetryInterval);
  } catch (const std::bad_alloc&) {
    logText("内存不足，网络错误未处理");
  }
}

// A new-mail fetch waits for the next chance, up to a limit, so that one mail
// that always fails cannot hold up the mails behind it; its identity stays
// recorded as in progress and the next login fetches it again. Every other
// event ends here.
void SyncEngine::KeepOrReleaseFailed() {
  if (!IsNewMailFetch(*current_)) {
    ReleaseCurrent();
    return;
  }
  if (++currentAttempts_.transportFailures < kMaxFetchFailures) {
    currentAttempts_.sessionExpired = 0;
    PutBackCurrent();
    return;
  }
  logNumber("新邮件多次下载失败，暂不重试，失败次数", currentAttempts_.transportFailures);
  ReleaseCurrent();
}

void SyncEngine::OnOperationResult(Result code) {
  try {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!current_) return;
    const std::int32_t operation = current_->operation;
    if (operation == kOpLogin || operation == kOpRegister) {
      if (code == S_OK) {
        LoginSucceeded();
      } else {
        Set(kStopped);
      }
    } else if (operation == kOpNoop) {
      if (code == S_OK) {
        KeepAliveSucceeded();
      } else if (code != E_SESSION_INVALID) {
        Set(kStopped);
      }
    }
  } catch (const std::bad_alloc&) {
    logText("内存不足，登录结果未处理");
  }
}

void SyncEngine::LoginSucceeded() {
  bool push = true;
  std::string interrupted;
  bool interruptedRss = false;
  {
    auto s = settings_.Lock();
    s->loggedIn = true;
    push = s->system.noopInterval == 1;
    interrupted = s->mailInProgress;
    // The waiting list knows where the mail goes (local.xml does not).
    const WaitingMail* waiting = s->FindWaitingMail(interrupted);
    interruptedRss = waiting != nullptr && waiting->rss;
  }
  Set(kLoggedIn);
  sessionProven_ = false;  // a fresh session, not yet used
  loginDeferred_ = false;
  if (push) {
    logText("登录成功，PUSH设置");
    RescheduleTimer(kHealthyInterval);
    QueueTunnelStart();
  } else {
    logText("登录成功，非PUSH设置");
    service_.Set(ServiceState::kStoppedBySchedule);
    if (const Result posted = PostLocked(std::make_unique<EventNoop>()); posted != S_OK) {
      logNumber("The first keep-alive could not be queued: ", posted);
    }
  }
  service_.Clear(ServiceState::kNetworkFailure | ServiceState::kNoActiveAccount);
  service_.Set(ServiceState::kAccountActive | ServiceState::kWorking | ServiceState::kLoggedInOnce);
  if (!interrupted.empty()) QueueFetchOnce(interrupted, interruptedRss);
  QueueWaitingMail();
  ServiceReached();
}

// The login or keep-alive is the current event, so only a waiting fetch of
// the same mail can repeat this one; a second fetch would only be answered
// with a mail that the store then holds already.
void SyncEngine::QueueFetchOnce(const std::string& identity, bool rss) {
  if (queue_.any([&](const IEvent& event) { return IsNewMailFetchOf(event, identity); })) return;
  queue_.push(std::make_unique<EventFetchNewEmail>(identity, rss, kPriorityNormal));
}

// Mail that waits to be fetched again (its answer never came, or the store
// refused it, as a full disk does) is asked for again at a login or
// keep-alive once its back-off has passed; the back-off grows with each
// try, so a full disk is not asked to take the same mails every minute.
void SyncEngine::QueueWaitingMail() {
  const std::int64_t now = Clock().SteadyMs();
  std::vector<WaitingMail> due;
  std::size_t waiting = 0;
  {
    auto s = settings_.Lock();
    waiting = s->waitingMail.size();
    for (WaitingMail& mail : s->waitingMail) {
      if (mail.nextTryMs > now) continue;
      ++mail.tries;
      mail.nextTryMs = now + WaitingMailBackOffMs(mail.tries);
      due.push_back(mail);
    }
  }
  if (waiting == 0) return;
  logNumber("Mails waiting to be fetched again: ", static_cast<long long>(waiting));
  for (const WaitingMail& mail : due) QueueFetchOnce(mail.identity, mail.rss);
}

void SyncEngine::KeepAliveSucceeded() {
  const std::int32_t activeStatus = settings_.Lock()->activeStatus;
  if ((service_.Recompute(activeStatus) & ServiceState::kNetworkFailure) != 0) {
    service_.Clear(ServiceState::kNetworkFailure);
    service_.Set(ServiceState::kWorking);
  }
  RescheduleTimer(kHealthyInterval);
  QueueWaitingMail();
  if (transportFailed_) ServiceReached();
}

void SyncEngine::ServiceReached() {
  transportFailed_ = false;
  if (serviceReached_) serviceReached_();
}

bool SyncEngine::CancelClaimsCurrent(bool succeededOnly) {
  std::lock_guard<std::mutex> guard(handover_);
  if (!cancel_.active || cancel_.run != run_ || cancel_.state == CancelState::Refused) {
    return false;
  }
  return !succeededOnly || cancel_.state == CancelState::Succeeded;
}

}  // namespace orv
