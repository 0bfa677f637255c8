/*
 * Tries the socket call first and waits when it makes no progress. ReadSome and WriteAll both fall
 * back on WaitReady, which watches the socket and the stop signal together, and then try again.
 * The deadline is a point in time, not a span, so the rounds of one call share it.
 */
#include "service/SocketIo.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "platform/Clock.h"

namespace orv::service {
namespace {

// Deadlines are on the process clock, which tests may drive by hand; poll
// therefore waits in short slices and checks the clock between them.
constexpr std::int64_t kSliceMs = 100;

// The timeout for poll: -1 waits without limit, otherwise 250 ms left gives 100, 40 gives 40 and a
// passed deadline 0.
int SliceUntil(std::int64_t deadlineMs) {
  if (deadlineMs == kNoDeadline) return -1;
  const std::int64_t left = deadlineMs - Clock().SteadyMs();
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, kSliceMs));
}

}  // namespace

IoStatus WaitReady(int fd, short events, const StopSignal& stop, std::int64_t deadlineMs) {
  for (;;) {
    if (stop.Raised()) return IoStatus::kStopped;
    if (deadlineMs != kNoDeadline && Clock().SteadyMs() >= deadlineMs) return IoStatus::kTimeout;
    pollfd fds[2] = {{fd, events, 0}, {stop.Fd(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, SliceUntil(deadlineMs));
    if (ready < 0 && errno != EINTR) return IoStatus::kFailed;
    // When only the stop descriptor woke poll, the loop goes round and the check at the top
    // returns kStopped.
    if (ready > 0 && fds[0].revents != 0) return IoStatus::kOk;
  }
}

IoStatus ReadSome(int fd, char* buffer, std::size_t capacity, std::size_t& got,
                  const StopSignal& stop, std::int64_t deadlineMs) {
  for (;;) {
    // The capacity must not be 0: recv could then return 0, which reads here as a closed peer.
    const ssize_t n = ::recv(fd, buffer, capacity, 0);
    if (n > 0) {
      got = static_cast<std::size_t>(n);
      return IoStatus::kOk;
    }
    if (n == 0) return IoStatus::kClosed;
    if (errno == ECONNRESET) return IoStatus::kClosed;
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return IoStatus::kFailed;
    const IoStatus waited = WaitReady(fd, POLLIN, stop, deadlineMs);
    if (waited != IoStatus::kOk) return waited;
  }
}

IoStatus WriteAll(int fd, std::string_view data, const StopSignal& stop, std::int64_t deadlineMs) {
  while (!data.empty()) {
    // MSG_NOSIGNAL makes a broken connection an EPIPE error instead of a SIGPIPE, which by default
    // would end the process.
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) return IoStatus::kClosed;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      return IoStatus::kFailed;
    }
    const IoStatus waited = WaitReady(fd, POLLOUT, stop, deadlineMs);
    if (waited != IoStatus::kOk) return waited;
  }
  return IoStatus::kOk;
}

}  // namespace orv::service
