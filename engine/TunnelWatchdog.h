// The tunnel watchdog: a thread that ends a tunnel connection on which
// nothing has arrived for three minutes, so that the tunnel thread replaces
// it. It runs beside one tunnel thread, which starts and stops it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/TunnelConnection.h"
#include "platform/Time.h"

namespace orv {

// The minute rule: true when the minute of `now` minus the minute of
// `lastLine`, modulo 60, is 3 or more. Only the minute fields count, so a
// silence of a whole number of hours goes unnoticed by one check.
bool SilentTooLong(const SystemTime& now, const SystemTime& lastLine);

class TunnelWatchdog {
 public:
  static constexpr std::int64_t kCheckIntervalMs = 30'000;

  // `connection` and `lastLine` (a UTC FILETIME) are borrowed and must
  // outlive the watchdog.
  TunnelWatchdog(TunnelConnection& connection, const std::atomic<FileTime>& lastLine);
  // Stops and joins the thread.
  ~TunnelWatchdog();
  TunnelWatchdog(const TunnelWatchdog&) = delete;
  TunnelWatchdog& operator=(const TunnelWatchdog&) = delete;

  // Starts the thread; it checks at once and then every 30 seconds.
  void Start();
  // Ends the thread, interrupting its wait, and joins it. Idempotent.
  void Stop();

 private:
  void Run();

  TunnelConnection& connection_;
  const std::atomic<FileTime>& lastLine_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace orv
