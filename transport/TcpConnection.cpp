/*
 * Drives one stream socket with poll-bounded waits, from a non-blocking connect to blocking sends
 * and polled receives. Connect comes first, since it switches the descriptor to blocking and sets
 * the send limit. Failures go through Failed, which keeps the errno for LastError, while Shutdown
 * may come from another thread and is noticed through the abort flag and the woken socket call.
 */
#include "transport/TcpConnection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace orv {

TcpConnection::~TcpConnection() { ::close(fd_); }

int TcpConnection::NewSocket() {
  return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

void TcpConnection::Shutdown() {
  // Set before the shutdown, so that a thread woken by it already finds the flag.
  aborted_ = true;
  ::shutdown(fd_, SHUT_RDWR);
}

bool TcpConnection::Failed(int error) {
  lastError_ = error;
  return false;
}

// Non-blocking connect, waiting in slices so that Shutdown ends it promptly.
bool TcpConnection::Connect(const sockaddr_in& address, int waitMs, int maxWaits) {
  int rc = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  if (rc != 0 && errno != EINPROGRESS) return Failed(errno);
  // An interrupted poll also uses up a turn, which keeps the number of waits bounded.
  for (int turn = 0; rc != 0 && turn < maxWaits && !aborted_; ++turn) {
    pollfd entry{fd_, POLLOUT, 0};
    const int ready = ::poll(&entry, 1, waitMs);
    if (ready < 0 && errno != EINTR) return Failed(errno);
    if (ready > 0) {
      // Poll also wakes for a refused connection, so only SO_ERROR tells whether the connect
      // succeeded.
      int error = 0;
      socklen_t size = sizeof(error);
      if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return Failed(errno);
      if (error != 0) return Failed(error);
      rc = 0;
    }
  }
  if (aborted_) return Failed(ECANCELED);
  if (rc != 0) return Failed(ETIMEDOUT);
  return MakeBlocking(static_cast<long long>(waitMs) * maxWaits) || Failed(errno);
}

// A peer that stops reading makes a send fail after the limit instead of
// blocking the exchange for ever.
bool TcpConnection::MakeBlocking(long long sendLimitMs) {
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) return false;
  // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us.
  timeval limit{static_cast<time_t>(sendLimitMs / 1000),
                static_cast<suseconds_t>(sendLimitMs % 1000 * 1000)};
  return ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit)) == 0;
}

bool TcpConnection::SendAll(const std::uint8_t* data, int length) {
  int done = 0;
  while (done < length) {
    // MSG_NOSIGNAL turns a broken connection into an EPIPE error instead of a SIGPIPE that could
    // end the process.
    const ssize_t sent =
        ::send(fd_, data + done, static_cast<std::size_t>(length - done), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return Failed(sent < 0 ? errno : EPIPE);
    done += static_cast<int>(sent);
  }
  return true;
}

int TcpConnection::WaitReadable(int waitMs) {
  pollfd entry{fd_, POLLIN, 0};
  const int ready = ::poll(&entry, 1, waitMs);
  if (ready < 0) {
    // A signal counts as an empty wait, so 0 can come back before `waitMs` has passed.
    if (errno == EINTR) return 0;
    Failed(errno);
    return -1;
  }
  return ready > 0 ? 1 : 0;
}

int TcpConnection::Receive(std::uint8_t* buffer, int length) {
  ssize_t got;
  do {
    // The descriptor is blocking after Connect; MSG_DONTWAIT keeps a false readiness report from
    // stalling the thread here.
    got = ::recv(fd_, buffer, static_cast<std::size_t>(length), MSG_DONTWAIT);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) return kNothingYet;
    Failed(errno);
    return -1;
  }
  if (got == 0) lastError_ = 0;
  return static_cast<int>(got);
}

}  // namespace orv
