/*
 * Runs one accept thread that waits on the listener and the stop signal together and passes each
 * new connection to the pool. Start must succeed before anything is accepted; shutdown means
 * raising the stop signal and then calling Join. Connections the pool will not take are turned
 * away on the accept thread itself.
 */
#include "service/TcpServer.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "service/Sockets.h"

namespace orv::service {
namespace {

constexpr int kBackOffMs = 100;

}  // namespace

TcpServer::TcpServer(ServiceLog& log, std::string name, std::size_t maxConnections,
                     std::string busyAnswer, const StopSignal& stop)
    : log_(log),
      name_(std::move(name)),
      busyAnswer_(std::move(busyAnswer)),
      stop_(stop),
      pool_(maxConnections) {}

// A thread still joinable at destruction would end the process, so it is joined here too; without
// a raised stop signal this waits on.
TcpServer::~TcpServer() { Join(); }

Result TcpServer::Start(const Endpoint& where, Handler handler, Endpoint& bound,
                        std::string& error) {
  const Result listening = Listen(where, listener_, bound, error);
  if (listening != S_OK) return listening;
  // Set before the thread starts, because connections use it without a lock.
  handler_ = std::move(handler);
  try {
    thread_ = std::thread([this] { AcceptLoop(); });
  } catch (const std::exception&) {
    error = "cannot start the " + name_ + " thread";
    return E_FAIL;
  }
  return S_OK;
}

void TcpServer::Join() {
  // The accept thread goes first, since it is the one that adds connections to the pool.
  if (thread_.joinable()) thread_.join();
  pool_.JoinAll();
}

void TcpServer::AcceptLoop() {
  while (!stop_.Raised()) {
    pollfd fds[2] = {{listener_.Get(), POLLIN, 0}, {stop_.Fd(), POLLIN, 0}};
    // There is no timeout; the stop descriptor is what wakes an idle loop.
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno != EINTR) {
      log_.Info(name_ + ": accept loop ended by a poll failure");
      return;
    }
    if (ready > 0 && (fds[0].revents & POLLIN) != 0 && !stop_.Raised()) AcceptWaiting();
  }
}

void TcpServer::AcceptWaiting() {
  // Takes connections until the non-blocking listener has none left, which is the usual way out.
  for (;;) {
    std::string peer;
    UniqueFd connection = AcceptOne(listener_.Get(), peer);
    if (!connection.Valid()) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        BackOff();
      }
      return;
    }
    // `peer` is captured by copy because the local string ends with this pass. After a false
    // return `connection` must still own its socket, as Refuse answers on it.
    if (!pool_.TryRun(connection, [this, peer](UniqueFd fd) { handler_(std::move(fd), peer); })) {
      Refuse(std::move(connection), peer);
    }
  }
}

// Out of descriptors or memory: the waiting connection stays queued, so
// pause instead of spinning on a listener that stays readable.
void TcpServer::BackOff() {
  log_.Info(name_ + ": cannot accept now (out of descriptors or memory)");
  // Polling the stop descriptor makes this a pause of at most 100 ms that ends early on a stop.
  pollfd stop = {stop_.Fd(), POLLIN, 0};
  ::poll(&stop, 1, kBackOffMs);
}

void TcpServer::Refuse(UniqueFd connection, const std::string& peer) {
  log_.Fault(peer, name_ + ": connection refused, " + std::to_string(pool_.Active()) +
                       " connections already open");
  // The flags keep a slow peer from blocking the accept thread and a vanished one from raising
  // SIGPIPE.
  if (!busyAnswer_.empty()) {
    // Best effort on a fresh socket: the answer fits its send buffer.
    const ssize_t sent = ::send(connection.Get(), busyAnswer_.data(), busyAnswer_.size(),
                                MSG_NOSIGNAL | MSG_DONTWAIT);
    (void)sent;
  }
}

}  // namespace orv::service
