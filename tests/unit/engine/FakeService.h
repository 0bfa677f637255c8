// A scripted stand-in for the session and the service behind it. Each Send
// takes the next step of the script (an answer by default); answers and late
// failures come on an I/O thread of their own, as with the real session. The
// test owns the FakeService; the engine owns the ISession that forwards to it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "transport/ISession.h"

namespace orv::test {

struct Step {
  enum class Kind {
    Answer,        // the I/O thread reports the request sent, then answers `code`
    FailInSend,    // Send itself reports `code` (a connection that cannot be made)
    FailLater,     // the I/O thread reports `code` after the request went out
    Hold,          // the exchange stays open until the test ends it
    HoldAnswered,  // the answer is complete, handed over once the test releases it
    RefuseSend,    // Send returns `code` and reports nothing
  };
  Kind kind = Kind::Answer;
  Result code = S_OK;
};

inline Step Answer(Result code = S_OK) { return {Step::Kind::Answer, code}; }
inline Step FailInSend(Result code) { return {Step::Kind::FailInSend, code}; }
inline Step FailLater(Result code) { return {Step::Kind::FailLater, code}; }
inline Step Hold() { return {Step::Kind::Hold, S_OK}; }
inline Step HoldAnswered(Result code = S_OK) { return {Step::Kind::HoldAnswered, code}; }
inline Step RefuseSend(Result code) { return {Step::Kind::RefuseSend, code}; }

class FakeService {
 public:
  FakeService() = default;
  ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  // The session to give the engine.
  std::unique_ptr<ISession> MakeSession();

  // Appends steps for the next requests.
  void Script(std::initializer_list<Step> steps);
  // Once the script is used up, requests with this label get this answer
  // (others get 0): a service that always answers them so.
  void AnswerAlways(const std::string& label, Result code);
  // Labels of the requests sent, in order.
  std::vector<std::string> Sent();
  // Waits (real time, bounded) until `count` requests have been sent.
  bool AwaitSent(std::size_t count);
  // Ends the open (held) exchange with an answer or a failure.
  void AnswerHeld(Result code);
  void FailHeld(Result code);
  // Waits until a HoldAnswered exchange is complete and waiting, then lets it
  // hand its answer over.
  bool AwaitHandOverWaiting();
  void ReleaseHandOver();
  // Delivers an answer for an exchange that no longer exists.
  void DeliverStale(Result code);
  void RefuseCancels(bool refuse);
  // Initialize answers `code`.
  void FailInitialize(Result code);
  // A cancel that meets a HoldAnswered exchange lets the answer be handed
  // over and waits until the engine has taken it before it refuses: the race
  // in which the I/O thread finishes the event while the cancel is under way.
  void HandOverDuringCancel(bool enable);
  // A cancel that meets an open exchange lets it fail with `code` on its I/O
  // thread and waits for that thread, as the real session joins it.
  void FailDuringCancel(Result code);

  int cancels();
  // Sends refused because their run was cancelled before them.
  int refusedSends();
  int tunnelStarts();
  int tunnelStops();
  int disconnects();
  ITunnelReceiver* tunnelReceiver();
  // Ends and joins every I/O thread (the session's destruction does this).
  void Shutdown();

  // The ISession calls.
  Result Initialize(IEngineObserver& observer);
  Result Send(Request& request, std::uint64_t run);
  Result Cancel(std::uint64_t run);
  void Disconnect();
  void Close();
  void StartTunnel(ITunnelReceiver& receiver);
  void StopTunnel();

 private:
  void Spawn(std::function<void()> body);
  void Deliver(std::uint64_t exchange, Result code, bool waitForRelease);
  void Fail(std::uint64_t exchange, Result code);
  bool TakeOpen(std::uint64_t exchange);

  std::mutex mutex_;
  std::condition_variable changed_;
  IEngineObserver* observer_ = nullptr;
  std::deque<Step> script_;
  std::map<std::string, Result> always_;
  std::vector<std::string> sent_;
  std::uint64_t exchanges_ = 0;
  std::uint64_t open_ = 0;  // the exchange that may still report; 0: none
  bool complete_ = false;   // the open exchange's answer is complete
  bool handOverWaiting_ = false;
  bool released_ = false;
  bool refuseCancels_ = false;
  Result initializeAnswer_ = S_OK;
  bool handOverDuringCancel_ = false;
  bool handedOver_ = false;
  Result failDuringCancel_ = S_OK;
  bool shuttingDown_ = false;
  int cancels_ = 0;
  int refusedSends_ = 0;
  bool closed_ = false;
  std::uint64_t lastRun_ = 0;       // the run of the latest Send
  std::uint64_t cancelledRun_ = 0;  // the latest run cancelled before its Send
  int tunnelStarts_ = 0;
  int tunnelStops_ = 0;
  int disconnects_ = 0;
  ITunnelReceiver* tunnelReceiver_ = nullptr;
  std::vector<std::thread> threads_;
};

}  // namespace orv::test
