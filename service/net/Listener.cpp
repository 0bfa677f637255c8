#include "service/net/Listener.h"

#include <sys/socket.h>

#include <cerrno>
#include <chrono>

#include "service/net/Sockets.h"

namespace orv::service {
namespace {

// Descriptors can also come free outside the service's own connections
// (another part of the process, the system's table); this retry covers
// those, a few times a second at most and only during a shortage.
constexpr auto kRetry = std::chrono::milliseconds(250);

bool IsShortage(int error) {
  return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

}  // namespace

Listener::Listener(EventLoop& loop, std::string name, std::string busyAnswer,
                   std::shared_ptr<PortGate> gate)
    : loop_(loop),
      name_(std::move(name)),
      busyAnswer_(std::move(busyAnswer)),
      gate_(std::move(gate)),
      listener_(loop.io()),
      retry_(loop.io()) {}

Result Listener::Start(const Endpoint& where, Accepted accepted, Endpoint& bound,
                       std::string& error) {
  UniqueFd fd;
  const Result listening = Listen(where, fd, bound, error);
  if (listening != S_OK) return listening;
  boost::system::error_code failed;
  listener_.assign(fd.Get(), failed);
  if (failed) {
    error = "cannot watch " + where.Text() + ": " + failed.message();
    return E_FAIL;
  }
  fd.Release();
  accepted_ = std::move(accepted);
  loop_.Post([this] { Wait(); });
  return S_OK;
}

void Listener::Close() {
  boost::system::error_code ignored;
  retry_.cancel();
  listener_.close(ignored);
}

void Listener::Wait() {
  if (!listener_.is_open()) return;
  listener_.async_wait(Socket::wait_read, [this](const boost::system::error_code& error) {
    if (!error) AcceptWaiting();
  });
}

void Listener::Resume() {
  if (!paused_ || !listener_.is_open()) return;
  paused_ = false;
  retry_.cancel();
  AcceptWaiting();
}

void Listener::AcceptWaiting() {
  for (;;) {
    std::string peer;
    UniqueFd connection = AcceptOne(listener_.native_handle(), peer);
    if (!connection.Valid()) {
      const int error = errno;
      if (error == EINTR || error == ECONNABORTED || error == EPROTO) continue;
      if (IsShortage(error)) return Pause();
      return Wait();
    }
    if (short_) {
      short_ = false;
      loop_.context().log.Info(name_ + ": accepting again");
    }
    Admit(std::move(connection), peer);
  }
}

void Listener::Pause() {
  if (!short_) {
    short_ = true;
    loop_.context().log.Info(name_ +
                             ": cannot accept now (out of descriptors or memory), paused until "
                             "one is free");
  }
  paused_ = true;
  retry_.expires_after(kRetry);
  retry_.async_wait([this](const boost::system::error_code& error) {
    if (!error) Resume();
  });
}

void Listener::Admit(UniqueFd connection, const std::string& peer) {
  PortSlot slot;
  PortGate::Entry entry = gate_->TryEnter(peer, slot);
  while (entry != PortGate::Entry::kAdmitted && MakeRoom(peer, entry)) {
    entry = gate_->TryEnter(peer, slot);
  }
  if (entry != PortGate::Entry::kAdmitted) return Refuse(std::move(connection), peer, entry);
  Socket socket(loop_.io());
  boost::system::error_code failed;
  socket.assign(connection.Get(), failed);
  if (failed) {
    loop_.context().log.Fault(
        peer, "internal: " + name_ + ": cannot watch the connection: " + failed.message());
    return;
  }
  connection.Release();
  accepted_(std::move(socket), peer, std::move(slot));
}

bool Listener::MakeRoom(const std::string& peer, PortGate::Entry why) {
  const std::string address = AddressOf(peer);
  const PortGate* gate = gate_.get();
  return loop_.unfinished().MakeRoom([&](const Connection& waiting) {
    const PortSlot& slot = waiting.Slot();
    if (why == PortGate::Entry::kPeerFull) return slot.Gate() == gate && slot.Address() == address;
    return why == PortGate::Entry::kPoolFull || slot.Gate() == gate;
  });
}

void Listener::Refuse(UniqueFd connection, const std::string& peer, PortGate::Entry why) {
  if (why == PortGate::Entry::kPortFull) {
    loop_.context().log.Fault(peer, name_ + ": connection refused, " +
                                        std::to_string(gate_->Active()) +
                                        " connections already open");
  } else if (why == PortGate::Entry::kPoolFull) {
    loop_.context().log.Fault(peer, name_ + ": connection refused, all " +
                                        std::to_string(gate_->Pool().Capacity()) +
                                        " connections that the descriptor limit holds are open");
  } else {
    loop_.context().log.Fault(peer, name_ + ": connection refused, " +
                                        std::to_string(gate_->MaxPerPeer()) +
                                        " connections from this address already open");
  }
  if (!busyAnswer_.empty()) {
    // Best effort on a fresh socket: the answer fits its send buffer.
    const ssize_t sent = ::send(connection.Get(), busyAnswer_.data(), busyAnswer_.size(),
                                MSG_NOSIGNAL | MSG_DONTWAIT);
    (void)sent;
  }
}

}  // namespace orv::service
