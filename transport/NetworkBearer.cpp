#include "transport/NetworkBearer.h"

#include <mutex>

#include "base/Log.h"
#include "platform/Clock.h"

namespace orv {
namespace {

constexpr int kTypeChangePauseMs = 500;

std::mutex g_bearerMutex;
// Starts as 0, so a first call with type 0 does not pause.
int g_lastConnectType = 0;  // the connect type of the last call

}  // namespace

Result HangUpDialConnections() { return S_OK; }

Result EnsureNetwork(int connectType) {
  bool changed = false;
  {
    std::lock_guard<std::mutex> guard(g_bearerMutex);
    changed = connectType != g_lastConnectType;
    g_lastConnectType = connectType;
  }
  if (changed) {
    (void)HangUpDialConnections();  // there are no dial-up connections to fail on this system
    Clock().SleepMs(kTypeChangePauseMs);
  }
  logText(connectType == 1 ? "Using CMWAP." : "Using CMNET.");
  return S_OK;
}

}  // namespace orv
