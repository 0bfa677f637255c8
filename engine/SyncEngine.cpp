// The engine's life cycle, its timer and the work it hands to its worker.
#include "engine/SyncEngine.h"

#include <new>

#include "base/Log.h"
#include "events/Events.h"

namespace orv {

SyncEngine::SyncEngine(EngineParts parts)
    : settings_(parts.settings),
      service_(parts.state),
      session_(std::move(parts.session)),
      makeFactory_(std::move(parts.makeFactory)),
      saveStatistics_(std::move(parts.saveStatistics)),
      beforeSend_(std::move(parts.beforeSend)),
      serviceReached_(std::move(parts.serviceReached)) {}

SyncEngine::~SyncEngine() { Uninitialize(); }

Result SyncEngine::Initialize() {
  if (!session_ || !makeFactory_) return E_FAIL;
  try {
    const Result started = session_->Initialize(*this);
    if (started != S_OK) return started;
    factory_ = makeFactory_(*this);
    if (!factory_) return E_OUTOFMEMORY;
    timer_.SetObserver(this);
    worker_.Start();
    state_.store(kInitialized);
    std::lock_guard<std::mutex> guard(handover_);
    accepting_ = true;
    initialized_ = true;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

Result SyncEngine::Start() {
  if (Has(kStarted)) return S_OK;
  Clear(kStopped);
  Set(kStarted);
  return S_OK;
}

// Nothing is freed while a thread may still use it: first nothing new may
// start, then the session closes (which ends a connection attempt of the
// timer's keep-alive at once, instead of leaving exit to wait for it), then
// the timer, the worker and the session's threads end.
void SyncEngine::Uninitialize() {
  bool wasInitialized = false;
  {
    std::unique_lock<std::mutex> lock(handover_);
    accepting_ = false;
    wasInitialized = initialized_;
    initialized_ = false;
    handoverChanged_.wait(lock, [&] { return cancelCallers_ == 0; });
  }
  if (wasInitialized) session_->Close();
  timer_.Stop();
  worker_.Stop();
  std::unique_ptr<ISession> session;
  if (wasInitialized) session_->Disconnect();
  {
    // Under the engine lock: an I/O thread may be inside the engine.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    session = std::move(session_);
  }
  session.reset();  // the session ends and joins its own threads
  std::lock_guard<std::recursive_mutex> guard(lock_);
  logic_.reset();
  {
    std::lock_guard<std::mutex> handover(handover_);
    current_.reset();
    cancel_ = CancelRecord{};
  }
  queue_.clear();
  factory_.reset();
  state_.store(0);
}

Result SyncEngine::Login() {
  if (IsBusy()) return ENGINE_BUSY;
  try {
    return PostEvent(NewLogin(kPriorityLogin));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

Result SyncEngine::Stop() {
  logText("停止SyncEngine服务");
  // Refused before waiting for the engine lock: a running event's operation
  // may hold that lock while it waits for the user-interface thread.
  if (IsBusy()) return ENGINE_STOP_REFUSED;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (IsBusy()) return ENGINE_STOP_REFUSED;
    Clear(kBusy | kStarted | kSending | kWaiting | kLoggedIn);
    Set(kStopped);
    loginDeferred_ = false;  // the next event logs in afresh
    QueueDisconnect();
  }
  // Outside the engine lock: the timer's thread may be posting an event.
  timer_.Stop();
  return S_OK;
}

bool SyncEngine::IsOnline() { return Has(kLoggedIn | kBusy); }

bool SyncEngine::IsBusy() { return Has(kBusy); }

void SyncEngine::StopTunnel() { QueueTunnelStop(); }

void SyncEngine::StartTunnel() { QueueTunnelStart(); }

void SyncEngine::OnTimer() {
  try {
    std::unique_ptr<IEvent> event;
    {
      auto s = settings_.Lock();
      const std::int32_t interval = s->system.noopInterval;
      // Polls that far apart log in afresh instead of keeping the session.
      if (interval == 1 || interval < 30) {
        event = std::make_unique<EventNoop>();
      } else {
        event = std::make_unique<EventLogin>(s->user);
      }
    }
    {
      std::lock_guard<std::recursive_mutex> guard(lock_);
      // A Stop that raced with this expiry has the last word. This is the
      // moment at which a login that waits for the timer may run.
      if (Has(kStarted)) {
        loginDeferred_ = false;
        if (const Result posted = PostLocked(std::move(event)); posted != S_OK) {
          logNumber("The login that waited for the timer could not start: ", posted);
        }
      }
    }
    if (saveStatistics_) saveStatistics_();
  } catch (const std::bad_alloc&) {
    logText("内存不足，定时任务未执行");
  }
}

void SyncEngine::QueueTunnelStart() {
  // A worker that has stopped refuses; the engine is then closing down.
  (void)worker_.Post([this] { session_->StartTunnel(tunnelFace_); });
}

void SyncEngine::QueueTunnelStop() {
  (void)worker_.Post([this] { session_->StopTunnel(); });  // as above
}

// Nothing starts until the session has disconnected, so the disconnect
// cannot close the socket of a request sent after it was asked for.
void SyncEngine::QueueDisconnect() {
  {
    std::lock_guard<std::mutex> guard(handover_);
    ++holds_;
  }
  const bool queued = worker_.Post([this] {
    session_->Disconnect();
    EndHold();
  });
  if (!queued) EndHold();
}

void SyncEngine::HoldFor(std::int64_t ms) {
  {
    std::lock_guard<std::mutex> guard(handover_);
    ++holds_;
  }
  if (!worker_.PostAfter(ms, [this] { EndHold(); })) EndHold();
}

void SyncEngine::EndHold() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  bool resume = false;
  {
    std::lock_guard<std::mutex> handover(handover_);
    --holds_;
    if (holds_ == 0 && startOwed_ && accepting_) {
      startOwed_ = false;
      resume = !current_;
    }
  }
  if (resume) ProcessNext();
}

void SyncEngine::RescheduleTimer(int seconds) {
  // Under the hand-over lock, so that no reschedule follows Uninitialize's
  // timer stop. Reschedule never blocks.
  std::lock_guard<std::mutex> guard(handover_);
  if (accepting_) timer_.Reschedule(seconds);
}

bool SyncEngine::LoggedInSetting() { return settings_.Lock()->loggedIn; }

}  // namespace orv
