/*
 * Runs the tunnel port on one thread. Start() binds the listener and launches Loop(), which in
 * each round builds a poll set, waits, applies the inbox, serves the peers, accepts newcomers,
 * runs the timers and drops closed peers. Other threads never touch the peer list: Deliver() and
 * EndSessions() put work into the mutex-guarded inbox and wake the loop, and OpenTunnels() reads
 * an atomic count that the loop publishes. The loop runs until the stop signal is raised or poll
 * fails.
 */
#include "service/TunnelServer.h"

#include <algorithm>
#include <cerrno>
#include <unordered_set>

#include "platform/Clock.h"
#include "service/Sockets.h"

namespace orv::service {
namespace {

// Deadlines are on the process clock, which tests may drive by hand; poll
// therefore waits in short slices and checks the clock between them.
constexpr std::int64_t kSliceMs = 100;
// Serve() starts reading peer entries at this index, so it must equal the number of descriptors
// PollSet() pushes before the peers.
constexpr std::size_t kFixedFds = 3;  // stop, wakeup, listener

}  // namespace

TunnelServer::TunnelServer(ServiceContext& context, const StopSignal& stop)
    : context_(context), stop_(stop) {}

// The loop uses this object's members, so the thread has to end before they are destroyed. The
// stop signal must be up by now, or this waits for as long as the loop runs.
TunnelServer::~TunnelServer() { Join(); }

Result TunnelServer::Start(const Endpoint& where, Endpoint& bound, std::string& error) {
  if (!wakeup_.Valid()) {
    error = "cannot create the tunnel wake-up descriptor";
    return E_FAIL;
  }
  const Result listening = Listen(where, listener_, bound, error);
  if (listening != S_OK) return listening;
  try {
    thread_ = std::thread([this] { Loop(); });
  } catch (const std::exception&) {
    error = "cannot start the tunnel thread";
    return E_FAIL;
  }
  return S_OK;
}

void TunnelServer::Join() {
  // A server that never started, or was joined before, has no joinable thread, so repeated calls
  // do nothing.
  if (thread_.joinable()) thread_.join();
}

void TunnelServer::Deliver(std::vector<Notice> notices) {
  {
    std::lock_guard<std::mutex> guard(inboxMutex_);
    deliveries_.insert(deliveries_.end(), std::make_move_iterator(notices.begin()),
                       std::make_move_iterator(notices.end()));
  }
  // The notices are in the inbox before the wake-up, so the woken loop finds them. Notifying after
  // the lock is released keeps the loop from waking straight into a held mutex.
  wakeup_.Notify();
}

void TunnelServer::EndSessions(std::vector<std::string> digests) {
  {
    std::lock_guard<std::mutex> guard(inboxMutex_);
    ended_.insert(ended_.end(), std::make_move_iterator(digests.begin()),
                  std::make_move_iterator(digests.end()));
  }
  wakeup_.Notify();
}

void TunnelServer::Loop() {
  while (!stop_.Raised()) {
    std::vector<pollfd> fds = PollSet();
    const int ready = ::poll(fds.data(), fds.size(), TimeoutMs());
    if (ready < 0 && errno != EINTR) {
      context_.log.Info("tunnel: loop ended by a poll failure");
      break;
    }
    if (stop_.Raised()) break;
    if (ready > 0) {
      // Draining comes before the inbox is read: a notice added after the swap in ApplyInbox()
      // then leaves the descriptor readable and the next poll returns at once. In the other order
      // its wake-up could be swallowed.
      if ((fds[1].revents & POLLIN) != 0) wakeup_.Drain();
      ApplyInbox();
      Serve(fds);
      // Accepting comes after Serve() because new peers have no entry in this round's poll set.
      if ((fds[2].revents & POLLIN) != 0) AcceptWaiting();
    }
    const std::int64_t now = Clock().SteadyMs();
    for (TunnelPeer& peer : peers_) peer.OnTime(now, context_);
    // Closed peers stay in the list until here, so that positions in the list and in the poll set
    // agree while Serve() runs.
    peers_.remove_if([](const TunnelPeer& peer) { return peer.Closed(); });
    open_.store(static_cast<std::size_t>(std::count_if(
                    peers_.begin(), peers_.end(), [](const TunnelPeer& p) { return p.Open(); })),
                std::memory_order_release);
  }
  peers_.clear();
  open_.store(0, std::memory_order_release);
}

std::vector<pollfd> TunnelServer::PollSet() const {
  std::vector<pollfd> fds;
  fds.reserve(kFixedFds + peers_.size());
  fds.push_back({stop_.Fd(), POLLIN, 0});
  fds.push_back({wakeup_.Fd(), POLLIN, 0});
  fds.push_back({listener_.Get(), POLLIN, 0});
  for (const TunnelPeer& peer : peers_) {
    // A socket with room in its send buffer is nearly always writable, so asking for POLLOUT with
    // nothing to send would make poll return at once and spin the loop.
    const short events = static_cast<short>(POLLIN | (peer.WantsWrite() ? POLLOUT : 0));
    fds.push_back({peer.Fd(), events, 0});
  }
  return fds;
}

int TunnelServer::TimeoutMs() const {
  std::int64_t next = Clock().SteadyMs() + kSliceMs;
  for (const TunnelPeer& peer : peers_) next = std::min(next, peer.Deadline());
  // poll takes a negative timeout as "wait for ever", so a deadline already past becomes 0. With
  // the nearest deadline 40 ms away the wait is 40, with none inside the slice it is 100.
  return static_cast<int>(std::max<std::int64_t>(0, next - Clock().SteadyMs()));
}

void TunnelServer::AcceptWaiting() {
  for (;;) {
    std::string peer;
    UniqueFd connection = AcceptOne(listener_.Get(), peer);
    if (!connection.Valid()) return;
    if (peers_.size() >= context_.options.maxConnections) {
      context_.log.Fault(peer, "tunnel: connection refused, " + std::to_string(peers_.size()) +
                                   " connections already open");
      // Goes on rather than returning, so that the other waiting connections are taken and refused
      // in this round too.
      continue;
    }
    peers_.emplace_back(std::move(connection), peer,
                        Clock().SteadyMs() + context_.options.http.idleMs);
  }
}

void TunnelServer::ApplyInbox() {
  std::vector<Notice> deliveries;
  std::vector<std::string> ended;
  {
    std::lock_guard<std::mutex> guard(inboxMutex_);
    // Swapping empties the inbox in a moment, so callers of Deliver() and EndSessions() do not
    // wait while lines are sent.
    deliveries.swap(deliveries_);
    ended.swap(ended_);
  }
  for (const Notice& notice : deliveries) {
    for (TunnelPeer& peer : peers_) {
      if (peer.Open() && peer.User() == notice.user) peer.SendLine(notice.keyword, context_);
    }
  }
  const std::unordered_set<std::string> gone(ended.begin(), ended.end());
  // Runs after the deliveries, so a session that ends in the same batch is still sent its keyword
  // lines first.
  for (TunnelPeer& peer : peers_) {
    if (peer.Open() && gone.count(peer.Digest()) != 0) peer.EndWith("ERROR", context_);
  }
}

void TunnelServer::Serve(const std::vector<pollfd>& fds) {
  std::size_t index = kFixedFds;
  for (TunnelPeer& peer : peers_) {
    if (index >= fds.size()) break;
    const short events = fds[index++].revents;
    if (peer.Closed() || events == 0) continue;
    if ((events & POLLOUT) != 0) peer.OnWritable(context_.log);
    // Hang-ups and errors go through the read path. Closed() is asked again because OnWritable()
    // may have closed the peer.
    if (!peer.Closed() && (events & (POLLIN | POLLHUP | POLLERR)) != 0) peer.OnReadable(context_);
  }
}

}  // namespace orv::service
