// Runs the client's work against the service, one event at a time: keeps the
// waiting events, logs in first when needed, lets the event's operation build
// the request, hands it to the session and, when the answer or a transport
// failure comes back, lets the operation handle it and starts the next event.
// It keeps the login alive with its timer and starts and stops the tunnel.
//
// Locks, always taken in this order: the engine lock (recursive; posting,
// answers, stopping), the hand-over lock (which event is current, cancels,
// holds; never held while calling out), the queue's lock. The settings lock
// is a leaf taken only to copy values. See README.md for how a cancel from
// the user-interface thread meets the I/O thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/ITimerObserver.h"
#include "base/SyncTimer.h"
#include "config/Settings.h"
#include "engine/EngineParts.h"
#include "engine/EngineWorker.h"
#include "engine/EventQueue.h"
#include "engine/IEngineController.h"
#include "engine/IEngineHandler.h"
#include "events/IEventHandler.h"
#include "events/ILogic.h"
#include "events/ILogicFactory.h"
#include "events/ServiceState.h"
#include "transport/ISession.h"
#include "transport/ITunnel.h"

namespace orv {

class SyncEngine final : public IEngineController,
                         public IEngineHandler,
                         public IEventHandler,
                         public ITimerObserver {
 public:
  // Engine state bits.
  static constexpr std::uint32_t kBusy = 0x01;
  static constexpr std::uint32_t kStarted = 0x02;
  static constexpr std::uint32_t kSending = 0x04;
  static constexpr std::uint32_t kWaiting = 0x08;
  static constexpr std::uint32_t kInitialized = 0x10;
  static constexpr std::uint32_t kStopped = 0x20;
  static constexpr std::uint32_t kLoggedIn = 0x40;

  // Keep-alive intervals of the engine timer, in seconds.
  static constexpr int kHealthyInterval = 1200;
  static constexpr int kRetryInterval = 60;
  // The pause before an unreadable answer's request is sent again.
  static constexpr std::int64_t kUnreadableRetryMs = 2000;
  // A new-mail fetch is given up after this many transport failures.
  static constexpr int kMaxFetchFailures = 3;
  // The pause before a waiting mail is asked for again after `tries`
  // earlier tries: none before the first, then 1, 2, 5, 10 and 30 minutes,
  // then hourly.
  static constexpr std::int64_t WaitingMailBackOffMs(std::int32_t tries) {
    constexpr std::int64_t kMinutes[] = {0, 1, 2, 5, 10, 30, 60};
    constexpr std::int32_t kLast = static_cast<std::int32_t>(std::size(kMinutes)) - 1;
    return kMinutes[tries < 0 ? 0 : (tries > kLast ? kLast : tries)] * 60 * 1000;
  }

  explicit SyncEngine(EngineParts parts);
  // Uninitializes when that has not been done.
  ~SyncEngine() override;
  SyncEngine(const SyncEngine&) = delete;
  SyncEngine& operator=(const SyncEngine&) = delete;

  // IEngineController
  Result Initialize() override;
  Result Start() override;
  void Uninitialize() override;
  Result Login() override;
  Result Stop() override;
  bool IsOnline() override;
  bool IsBusy() override;
  void StopTunnel() override;
  void StartTunnel() override;

  // IEngineObserver: the session's reports, from its threads.
  void OnRequestSent() override;
  void OnSessionError(Result code) override;
  void OnResponse(Response& response) override;

  // IEventReporter. PostEvent is safe from any thread. CancelEvent never
  // waits for the engine lock, so it may be called from the user-interface
  // thread while the I/O thread holds that lock; it returns 0 when the event
  // is withdrawn (or no longer the engine's), E_FAIL when the session refuses
  // because the answer is already being handed over. It must not overlap
  // Uninitialize's freeing of the session, which waits for it.
  Result PostEvent(std::unique_ptr<IEvent> event) override;
  Result CancelEvent(const IEvent* event) override;
  void OnOperationResult(Result code) override;

  // ITimerObserver: the keep-alive or polling login.
  void OnTimer() override;

  // The engine state bits.
  std::uint32_t State() const { return state_.load(); }

 private:
  // The face the push tunnel reports to: its events go through
  // PostFromTunnel, its word that the service accepted the session to
  // SessionAccepted.
  class TunnelFace final : public ITunnelReceiver {
   public:
    explicit TunnelFace(SyncEngine& engine) : engine_(engine) {}
    Result PostEvent(std::unique_ptr<IEvent> event) override {
      return engine_.PostFromTunnel(std::move(event));
    }
    Result CancelEvent(const IEvent* event) override { return engine_.CancelEvent(event); }
    void OnOperationResult(Result) override {}
    void OnSessionAccepted() override { engine_.SessionAccepted(); }

   private:
    SyncEngine& engine_;
  };

  enum class CancelState { InFlight, Succeeded, Refused };
  // The one cancel of the current event that may be under way.
  struct CancelRecord {
    bool active = false;
    std::uint64_t run = 0;
    CancelState state = CancelState::InFlight;
  };
  enum class CancelTarget { Unknown, Waiting, Current, Cancelling, Refused };

  bool Has(std::uint32_t bits) const { return (state_.load() & bits) != 0; }
  void Set(std::uint32_t bits) { state_.fetch_or(bits); }
  void Clear(std::uint32_t bits) { state_.fetch_and(~bits); }

  // Running events (SyncEngineRun.cpp); engine lock held.
  Result PostLocked(std::unique_ptr<IEvent> event);
  bool AlreadyWaiting(const IEvent& event);
  bool MayStart();
  Result RunNow(std::unique_ptr<IEvent> event);
  bool SendCurrent(Result& result);
  void ProcessNext();
  bool TakeNext();
  void ReleaseCurrent();
  void PutBackCurrent();
  Result StartOrQueueLogin(std::int32_t priority);
  bool LoginWaiting(std::int32_t priority);
  std::unique_ptr<IEvent> NewLogin(std::int32_t priority);
  bool IsCurrentRun(std::uint64_t run);

  // The session's life (SyncEngineSession.cpp).
  Result PostFromTunnel(std::unique_ptr<IEvent> event);
  void SessionAccepted();
  void DeferLogin();
  bool HeldForTheTimer(const IEvent& event);

  // Answers (SyncEngineAnswers.cpp); engine lock held.
  void HandleSessionExpired(Response& response);
  void HandleUnreadable(Response& response);
  void HandleAnswer(Response& response);
  void KeepOrReleaseFailed();
  void LoginSucceeded();
  void KeepAliveSucceeded();
  void ServiceReached();
  void QueueFetchOnce(const std::string& identity, bool rss);
  void QueueWaitingMail();
  bool CancelClaimsCurrent(bool succeededOnly);

  // Cancel (SyncEngineCancel.cpp).
  CancelTarget ClaimCancel(const IEvent* event, std::vector<std::unique_ptr<IEvent>>& removed);
  Result CancelCurrent();
  void FinishCancel();
  void DropCancelledRun();

  // Outside-the-lock work and the timer (SyncEngine.cpp).
  void QueueTunnelStart();
  void QueueTunnelStop();
  void QueueDisconnect();
  // Nothing starts for `ms` on the clock; then the held-back start is made.
  void HoldFor(std::int64_t ms);
  void EndHold();
  void RescheduleTimer(int seconds);
  bool LoggedInSetting();

  Settings& settings_;
  ServiceState& service_;
  std::unique_ptr<ISession> session_;
  std::function<std::unique_ptr<ILogicFactory>(IEventReporter&)> makeFactory_;
  std::function<void()> saveStatistics_;
  std::function<void()> beforeSend_;
  std::function<void()> serviceReached_;
  std::unique_ptr<ILogicFactory> factory_;
  EventQueue queue_;

  std::recursive_mutex lock_;  // the engine lock
  std::atomic<std::uint32_t> state_{0};

  // Written under the engine lock and the hand-over lock; read under either.
  std::unique_ptr<IEvent> current_;
  std::uint64_t run_ = 0;  // counts the events made current
  // Under the engine lock only.
  EventAttempts currentAttempts_;
  std::uint64_t unsentRun_ = 0;  // a run that a cancel claimed before it was sent
  std::unique_ptr<ILogic> logic_;
  // A request other than a login has been answered on the session (or the
  // tunnel has been served on it) since the login that opened it.
  bool sessionProven_ = false;
  // A fresh session was refused: only the timer (or a screen) logs in
  // again, so a refusing service sees a few logins a minute, not a stream.
  bool loginDeferred_ = false;
  // An exchange failed in transport since serviceReached_ was last called.
  bool transportFailed_ = false;

  // The hand-over lock and what it guards.
  std::mutex handover_;
  std::condition_variable handoverChanged_;
  CancelRecord cancel_;
  int cancelCallers_ = 0;     // threads inside the session's Cancel
  int holds_ = 0;             // reasons not to start an event now
  bool startOwed_ = false;    // a start was held back; the last hold's end makes it
  bool accepting_ = false;    // between Initialize and Uninitialize
  bool initialized_ = false;  // Initialize succeeded and Uninitialize has not run

  TunnelFace tunnelFace_{*this};
  EngineWorker worker_;
  SyncTimer timer_;  // declared last: stopped and joined first
};

}  // namespace orv
