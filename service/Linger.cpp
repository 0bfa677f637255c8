/*
 * Ends the sending side, then discards input until the peer stops, the byte cap is reached or the
 * deadline passes.
 */
#include "service/Linger.h"

#include <sys/socket.h>

#include "platform/Clock.h"
#include "service/SocketIo.h"

namespace orv::service {
namespace {

constexpr std::size_t kMaxDrainBytes = 256 * 1024;

}  // namespace

void CloseAfterAnswer(UniqueFd connection, const StopSignal& stop, std::int64_t limitMs) {
  ::shutdown(connection.Get(), SHUT_WR);
  // One deadline for the whole drain, so a peer that trickles bytes cannot extend it.
  const std::int64_t deadline = Clock().SteadyMs() + limitMs;
  char sink[4096];
  std::size_t drained = 0;
  while (drained < kMaxDrainBytes) {
    std::size_t got = 0;
    if (ReadSome(connection.Get(), sink, sizeof(sink), got, stop, deadline) != IoStatus::kOk) {
      break;
    }
    drained += got;
  }
}

}  // namespace orv::service
