/*
 * Runs a thread that compares the current minute with that of the last received data and shuts the
 * connection down when the gap is too large. mutex_ guards stopping_ and is the lock handed to the
 * wait, so a stop takes effect without waiting out the interval. Once stopped, the object cannot
 * be started again, since stopping_ is never reset.
 */
#include "engine/TunnelWatchdog.h"

#include "base/Log.h"
#include "platform/Clock.h"

namespace orv {

bool SilentTooLong(const SystemTime& now, const SystemTime& lastLine) {
  const int d = static_cast<int>(now.minute) - static_cast<int>(lastLine.minute);
  // A negative difference means the hour has wrapped: from minute 58 to minute 1 gives -57, which
  // is 3 minutes, but from 59 to 1 gives -58, only 2. Seconds are ignored, so 10:00:59 to 10:03:00
  // already counts as 3.
  return d > 2 || (d < 0 && d >= -57);
}

TunnelWatchdog::TunnelWatchdog(TunnelConnection& connection, const std::atomic<FileTime>& lastLine)
    : connection_(connection), lastLine_(lastLine) {}

TunnelWatchdog::~TunnelWatchdog() { Stop(); }

void TunnelWatchdog::Start() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (thread_.joinable() || stopping_) return;
  thread_ = std::thread(&TunnelWatchdog::Run, this);
}

void TunnelWatchdog::Stop() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined without holding mutex_, because Run needs that mutex to come back from its wait and see
  // stopping_.
  if (thread_.joinable()) thread_.join();
}

void TunnelWatchdog::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    const SystemTime now = Clock().UtcSystemNow();
    if (SilentTooLong(now, SystemTimeFromFileTime(lastLine_.load()))) {
      // Only a connection that is open can be silent; between attempts
      // there is nothing to end.
      if (connection_.Shutdown()) {
        logText("TunnelHanler超过3分钟未收到任何数据，断开网络重新连接");
      }
    }
    Clock().WaitFor(wake_, lock, kCheckIntervalMs, [this] { return stopping_; });
  }
}

}  // namespace orv
