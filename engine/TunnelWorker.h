// One run of the tunnel thread: connects (directly or through the WAP
// gateway's proxy), sends the request line naming the session, turns the
// notification lines into events and reconnects by the retry pattern
// (an attempt at once, one after 15 s, then 15 + 30 s, a keep-alive event
// and 120 s) until it is stopped or the service sends "ERROR". Its watchdog
// runs beside it and ends with it. Every wait is interruptible by
// RequestStop; the only calls it cannot interrupt are the receiver's
// PostEvent and a name lookup.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "config/Settings.h"
#include "engine/TunnelConnection.h"
#include "engine/TunnelLine.h"
#include "engine/TunnelOptions.h"
#include "platform/Time.h"
#include "transport/ITunnel.h"
#include "transport/TrafficMeter.h"

namespace orv {

class TunnelWorker {
 public:
  static constexpr std::size_t kLineLimit = TunnelLineCutter::kLimit;

  // `settings` and `receiver` are borrowed and must outlive the thread.
  TunnelWorker(Settings& settings, const TunnelOptions& options, ITunnelReceiver& receiver,
               std::string sessionId);
  TunnelWorker(const TunnelWorker&) = delete;
  TunnelWorker& operator=(const TunnelWorker&) = delete;

  // The thread's body; returns when stopped or after an "ERROR" line.
  void Run();
  // Any thread: ends every wait and connection; no event is posted after
  // this returns except one whose PostEvent had already begun.
  void RequestStop();
  // Waits until Run has returned or the thread is inside a call that cannot
  // be interrupted (after RequestStop that call is its last). Returns
  // whether Run has returned.
  bool AwaitQuiet();
  bool Finished();
  // Neither stopped nor ended by an "ERROR" line.
  bool Serving();

 private:
  enum class Outcome { kStopped, kBroken, kLoginNeeded };

  void RunLoop();
  Outcome Loop();
  bool Connect(bool& viaProxy);
  bool ConnectDirect(const std::string& host);
  bool ConnectThroughProxy(const std::string& host);
  Result OpenTo(const std::string& host, int port);
  bool SendRequest(bool viaProxy);
  Outcome ReadLines(int& failures);
  // Acts on one whole line; true for "ERROR" (the thread ends for a login).
  bool HandleLine(std::string_view line, int& failures);
  void PostLogin();
  // Tells the receiver, once, that the service accepts the session.
  void MarkAccepted();

  bool Running();
  // Waits `ms` on the clock; false when stopped meanwhile.
  bool Pause(std::int64_t ms);
  // Hands the event to the receiver unless stopped (then it is dropped).
  void Post(std::unique_ptr<IEvent> event);
  // Runs a call that a stop cannot interrupt; AwaitQuiet does not wait for
  // it. E_FAIL without calling when stopped.
  Result Uninterruptible(const std::function<Result()>& call);
  void MarkLineTime();

  Settings& settings_;
  const TunnelOptions options_;
  ITunnelReceiver& receiver_;
  const std::string sessionId_;
  TrafficMeter traffic_;
  TunnelConnection connection_;
  std::atomic<FileTime> lastLine_;
  bool accepted_ = false;  // tunnel thread only: a line other than ERROR came

  std::mutex mutex_;
  std::condition_variable wake_;   // RequestStop
  std::condition_variable quiet_;  // finished_ or callsInProgress_ changed
  bool running_ = true;
  bool serving_ = true;
  bool finished_ = false;
  int callsInProgress_ = 0;
};

}  // namespace orv
