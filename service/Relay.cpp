#include "service/Relay.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "platform/Clock.h"

namespace orv::service {
namespace {

constexpr std::size_t kBufferBytes = 16384;
constexpr std::int64_t kSliceMs = 100;

// One direction: bytes read from `from` wait in `pending` until `to` takes them.
struct Direction {
  int from;
  int to;
  std::string pending;
  bool readDone = false;  // `from` has closed its side
  bool done = false;      // and everything has been passed on

  short ReadEvents() const { return !readDone && pending.size() < kBufferBytes ? POLLIN : 0; }
  short WriteEvents() const { return pending.empty() ? 0 : POLLOUT; }
};

// Moves what it can; false when a socket failed.
bool Pump(Direction& d, bool& moved) {
  if (!d.readDone && d.pending.size() < kBufferBytes) {
    char piece[kBufferBytes];
    const ssize_t n = ::recv(d.from, piece, kBufferBytes - d.pending.size(), MSG_DONTWAIT);
    if (n > 0) {
      d.pending.append(piece, static_cast<std::size_t>(n));
      moved = true;
    } else if (n == 0) {
      d.readDone = true;
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      return false;
    }
  }
  if (!d.pending.empty()) {
    const ssize_t n = ::send(d.to, d.pending.data(), d.pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      d.pending.erase(0, static_cast<std::size_t>(n));
      moved = true;
    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      return false;
    }
  }
  if (d.readDone && d.pending.empty() && !d.done) {
    ::shutdown(d.to, SHUT_WR);
    d.done = true;
  }
  return true;
}

// A socket that is closed both ways while this side wants nothing from it
// would make poll() return at once for ever; nothing more can move there.
bool HungUpIdle(const pollfd& fd) {
  return fd.events == 0 && (fd.revents & (POLLHUP | POLLERR)) != 0;
}

int Slice(std::int64_t deadline) {
  if (deadline == kNoDeadline) return -1;
  return static_cast<int>(std::clamp<std::int64_t>(deadline - Clock().SteadyMs(), 0, kSliceMs));
}

}  // namespace

IoStatus RelayBoth(UniqueFd& client, UniqueFd& upstream, std::string toUpstream,
                   const StopSignal& stop, std::int64_t idleMs) {
  Direction up{client.Get(), upstream.Get(), std::move(toUpstream)};
  Direction down{upstream.Get(), client.Get(), std::string()};
  const auto nextDeadline = [idleMs] {
    return idleMs == kNoDeadline ? kNoDeadline : Clock().SteadyMs() + idleMs;
  };
  std::int64_t deadline = nextDeadline();
  while (!(up.done && down.done)) {
    bool moved = false;
    if (!Pump(up, moved) || !Pump(down, moved)) return IoStatus::kFailed;
    if (moved) deadline = nextDeadline();
    if (up.done && down.done) break;
    pollfd fds[3] = {{client.Get(), static_cast<short>(up.ReadEvents() | down.WriteEvents()), 0},
                     {upstream.Get(), static_cast<short>(down.ReadEvents() | up.WriteEvents()), 0},
                     {stop.Fd(), POLLIN, 0}};
    if (::poll(fds, 3, Slice(deadline)) < 0 && errno != EINTR) return IoStatus::kFailed;
    if (stop.Raised()) return IoStatus::kStopped;
    if (HungUpIdle(fds[0]) || HungUpIdle(fds[1])) return IoStatus::kClosed;
    if (deadline != kNoDeadline && Clock().SteadyMs() >= deadline) return IoStatus::kTimeout;
  }
  return IoStatus::kClosed;
}

}  // namespace orv::service
