/*
 * Plays the session and its service by giving each accepted Send a numbered exchange and a
 * scripted outcome. Send reports or refuses at once, leaves the exchange open, or starts a thread
 * that runs Deliver or Fail. The number in open_ decides whether an exchange may still report, so
 * a cancel silences a pending thread by clearing it. State shared between threads is guarded by
 * mutex_, which is released before the observer is called because the observer may call back in.
 * Initialize must store the observer before anything is reported.
 */
#include "tests/unit/engine/FakeService.h"

#include <algorithm>
#include <chrono>

namespace orv::test {

namespace {

// Bounds the test's waits and the one in Cancel. The wait in Deliver has no limit and ends by
// release or shutdown.
constexpr auto kLimit = std::chrono::seconds(10);

class FakeSession final : public ISession {
 public:
  explicit FakeSession(FakeService& service) : service_(service) {}
  // Joins the I/O threads, so the FakeService must outlive the session, and the session must not
  // be destroyed on one of those threads.
  ~FakeSession() override { service_.Shutdown(); }
  void Disconnect() override { service_.Disconnect(); }
  Result Send(Request& request, std::uint64_t run) override { return service_.Send(request, run); }
  void StartTunnel(ITunnelReceiver& receiver) override { service_.StartTunnel(receiver); }
  void StopTunnel() override { service_.StopTunnel(); }
  Result Cancel(std::uint64_t run) override { return service_.Cancel(run); }
  Result Initialize(IEngineObserver& observer) override { return service_.Initialize(observer); }
  void Close() override { service_.Close(); }

 private:
  FakeService& service_;
};

// Reads the element that FakeLogic's BuildRequest writes; a request without one is recorded as
// "?".
std::string LabelOf(Request& request) {
  const tinyxml2::XMLElement* label = request.document.FirstChildElement("label");
  return label != nullptr && label->GetText() != nullptr ? label->GetText() : "?";
}

}  // namespace

FakeService::~FakeService() { Shutdown(); }

std::unique_ptr<ISession> FakeService::MakeSession() {
  return std::make_unique<FakeSession>(*this);
}

void FakeService::Script(std::initializer_list<Step> steps) {
  std::lock_guard<std::mutex> guard(mutex_);
  script_.insert(script_.end(), steps.begin(), steps.end());
}

void FakeService::AnswerAlways(const std::string& label, Result code) {
  std::lock_guard<std::mutex> guard(mutex_);
  always_[label] = code;
}

std::vector<std::string> FakeService::Sent() {
  std::lock_guard<std::mutex> guard(mutex_);
  return sent_;
}

bool FakeService::AwaitSent(std::size_t count) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Requests that a step fails or refuses count too, as Send records the label before acting on
  // the step. Those refused for a cancelled run do not.
  return changed_.wait_for(lock, kLimit, [&] { return sent_.size() >= count; });
}

void FakeService::AnswerHeld(Result code) {
  std::uint64_t exchange = 0;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // The number is fixed now, so if the exchange ends before the new thread runs, Deliver finds
    // another number and stays silent. Send records the label and opens the exchange under one
    // lock, so a held request seen by AwaitSent is already open.
    exchange = open_;
  }
  Spawn([this, exchange, code] { Deliver(exchange, code, false); });
}

void FakeService::FailHeld(Result code) {
  std::uint64_t exchange = 0;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    exchange = open_;
  }
  Spawn([this, exchange, code] { Fail(exchange, code); });
}

bool FakeService::AwaitHandOverWaiting() {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, kLimit, [&] { return handOverWaiting_; });
}

void FakeService::ReleaseHandOver() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Stays set until a HoldAnswered delivery consumes it, so a release that comes early is not
    // lost.
    released_ = true;
  }
  changed_.notify_all();
}

void FakeService::DeliverStale(Result code) {
  Spawn([this, code] {
    Response response;
    response.result = code;
    // Goes past the open_ check on purpose: the answer belongs to no exchange and changes none.
    observer_->OnResponse(response);
  });
}

void FakeService::RefuseCancels(bool refuse) {
  std::lock_guard<std::mutex> guard(mutex_);
  refuseCancels_ = refuse;
}

void FakeService::FailInitialize(Result code) {
  std::lock_guard<std::mutex> guard(mutex_);
  initializeAnswer_ = code;
}

void FakeService::HandOverDuringCancel(bool enable) {
  std::lock_guard<std::mutex> guard(mutex_);
  handOverDuringCancel_ = enable;
}

void FakeService::FailDuringCancel(Result code) {
  std::lock_guard<std::mutex> guard(mutex_);
  failDuringCancel_ = code;
}

int FakeService::cancels() {
  std::lock_guard<std::mutex> guard(mutex_);
  return cancels_;
}

int FakeService::refusedSends() {
  std::lock_guard<std::mutex> guard(mutex_);
  return refusedSends_;
}

int FakeService::tunnelStarts() {
  std::lock_guard<std::mutex> guard(mutex_);
  return tunnelStarts_;
}

int FakeService::tunnelStops() {
  std::lock_guard<std::mutex> guard(mutex_);
  return tunnelStops_;
}

int FakeService::disconnects() {
  std::lock_guard<std::mutex> guard(mutex_);
  return disconnects_;
}

ITunnelReceiver* FakeService::tunnelReceiver() {
  std::lock_guard<std::mutex> guard(mutex_);
  return tunnelReceiver_;
}

void FakeService::Shutdown() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    shuttingDown_ = true;
  }
  changed_.notify_all();
  // A thread being joined may still start another (the engine sends the next
  // request from the I/O thread), so repeat until none is left.
  for (;;) {
    std::vector<std::thread> joining;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      // The threads are taken out under the lock but joined without it, because they need mutex_
      // to finish.
      joining.swap(threads_);
    }
    if (joining.empty()) return;
    for (auto& thread : joining) thread.join();
  }
}

Result FakeService::Initialize(IEngineObserver& observer) {
  std::lock_guard<std::mutex> guard(mutex_);
  observer_ = &observer;
  // The observer is stored even when the scripted answer is a failure.
  return initializeAnswer_;
}

Result FakeService::Send(Request& request, std::uint64_t run) {
  Step step;
  std::uint64_t exchange = 0;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Cancel(5) before run 5 was sent sets cancelledRun_ to 5, so Send refuses run 5 and accepts
    // run 6. Runs must start at 1, since 0 would match the initial value. A refusal here uses up
    // no step.
    if (run <= cancelledRun_ || closed_) {
      ++refusedSends_;
      return E_FAIL;  // cancelled before it was sent, as the real session refuses it
    }
    lastRun_ = run;
    sent_.push_back(LabelOf(request));
    // The script comes first, then the fixed answer for the label; otherwise the default step
    // answers S_OK.
    if (!script_.empty()) {
      step = script_.front();
      script_.pop_front();
    } else if (const auto always = always_.find(sent_.back()); always != always_.end()) {
      step = Answer(always->second);
    }
    // Incremented before use, so the first exchange is 1 and 0 stays free to mean none.
    exchange = ++exchanges_;
    open_ = exchange;
    complete_ = false;
  }
  changed_.notify_all();
  switch (step.kind) {
    case Step::Kind::FailInSend:
      // Closed before the report, so a Cancel made from the callback finds nothing open.
      TakeOpen(exchange);
      observer_->OnSessionError(step.code);
      return S_OK;
    case Step::Kind::RefuseSend:
      TakeOpen(exchange);
      return step.code;
    case Step::Kind::Hold:
      return S_OK;
    case Step::Kind::Answer:
    case Step::Kind::HoldAnswered: {
      const bool wait = step.kind == Step::Kind::HoldAnswered;
      Spawn([this, exchange, code = step.code, wait] { Deliver(exchange, code, wait); });
      return S_OK;
    }
    case Step::Kind::FailLater:
      Spawn([this, exchange, code = step.code] { Fail(exchange, code); });
      return S_OK;
  }
  return S_OK;
}

Result FakeService::Cancel(std::uint64_t run) {
  std::unique_lock<std::mutex> lock(mutex_);
  ++cancels_;
  if (run > lastRun_) {
    cancelledRun_ = std::max(cancelledRun_, run);  // its Send will be refused
    return S_OK;
  }
  if (handOverDuringCancel_ && handOverWaiting_) {
    // Does the work of ReleaseHandOver in place, because calling it would lock mutex_ a second
    // time.
    released_ = true;
    changed_.notify_all();
    changed_.wait_for(lock, kLimit, [&] { return handedOver_; });
    return E_CANCEL_REFUSED;
  }
  if (failDuringCancel_ != S_OK && open_ != 0 && !complete_) {
    // Cleared first, so a thread already started for this exchange finds it gone and does not
    // report as well.
    open_ = 0;
    const Result code = failDuringCancel_;
    lock.unlock();
    std::thread io([this, code] { observer_->OnSessionError(code); });
    // Cancel returns only after OnSessionError has. A caller holding a lock that the callback
    // needs would wait here forever.
    io.join();
    return S_OK;
  }
  // A complete answer can no longer be withdrawn. After a refusal the exchange stays open and
  // still reports.
  if (refuseCancels_ || (open_ != 0 && complete_)) return E_CANCEL_REFUSED;
  open_ = 0;  // the exchange is abandoned and reports nothing
  return S_OK;
}

void FakeService::Close() {
  std::lock_guard<std::mutex> guard(mutex_);
  // Never reset, so each later Send is refused, whereas after Disconnect new requests are still
  // accepted.
  closed_ = true;
  if (!complete_) open_ = 0;
}

void FakeService::Disconnect() {
  std::lock_guard<std::mutex> guard(mutex_);
  ++disconnects_;
  if (!complete_) open_ = 0;
}

void FakeService::StartTunnel(ITunnelReceiver& receiver) {
  std::lock_guard<std::mutex> guard(mutex_);
  ++tunnelStarts_;
  tunnelReceiver_ = &receiver;
}

void FakeService::StopTunnel() {
  std::lock_guard<std::mutex> guard(mutex_);
  ++tunnelStops_;
}

// Takes mutex_ itself, so callers must have released it. Finished threads stay in the list until
// Shutdown joins them.
void FakeService::Spawn(std::function<void()> body) {
  std::lock_guard<std::mutex> guard(mutex_);
  threads_.emplace_back(std::move(body));
}

void FakeService::Deliver(std::uint64_t exchange, Result code, bool waitForRelease) {
  observer_->OnRequestSent();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // Checked after OnRequestSent, so a cancelled exchange may still report that its request went
    // out, but not an answer.
    if (open_ != exchange) return;  // cancelled meanwhile
    complete_ = true;
    if (waitForRelease) {
      handOverWaiting_ = true;
      changed_.notify_all();
      // Shutdown also ends this wait; the answer is then still handed over, so the observer must
      // be alive until the threads are joined.
      changed_.wait(lock, [&] { return released_ || shuttingDown_; });
      handOverWaiting_ = false;
      // Used up here, so the next HoldAnswered step needs a release of its own.
      released_ = false;
    }
  }
  Response response;
  response.result = code;
  observer_->OnResponse(response);
  // Done after OnResponse, so a Cancel during the hand-over is refused. If the engine sends
  // exchange 2 from the callback of exchange 1, open_ is already 2 and this call leaves it alone.
  TakeOpen(exchange);
  {
    std::lock_guard<std::mutex> guard(mutex_);
    handedOver_ = true;
  }
  changed_.notify_all();
}

void FakeService::Fail(std::uint64_t exchange, Result code) {
  observer_->OnRequestSent();
  // Whoever clears open_ first wins: after a Cancel this reports nothing, and after this a Cancel
  // finds nothing open.
  if (TakeOpen(exchange)) observer_->OnSessionError(code);
}

// Ends the exchange if it is still the open one.
bool FakeService::TakeOpen(std::uint64_t exchange) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Comparing and clearing under one lock lets only one caller end a given exchange.
  if (open_ != exchange) return false;
  open_ = 0;
  complete_ = false;
  return true;
}

}  // namespace orv::test
