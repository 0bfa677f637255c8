// Accepts the connections of one port on the event loop and hands each to
// the port's `Accepted` with its place in the port's limits. A connection
// beyond the limits first makes the oldest unfinished request holding a
// place it could take give way; when there is none it is answered with
// `busyAnswer` (if any), closed and named in one fault line. When the process runs out of
// descriptors or memory, accepting pauses (one log line for the whole shortage) until a connection
// of the service ends or a short real-time retry succeeds, so the loop never spins on a listener
// that stays readable.
#pragma once

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <functional>
#include <memory>
#include <string>

#include "platform/ResultCodes.h"
#include "service/base/Endpoint.h"
#include "service/base/UniqueFd.h"
#include "service/net/Connection.h"
#include "service/net/EventLoop.h"
#include "service/net/PortGate.h"

namespace orv::service {

class Listener {
 public:
  using Accepted = std::function<void(Socket socket, std::string peer, PortSlot slot)>;

  // `name` prefixes the log lines ("http", "tunnel", "proxy").
  Listener(EventLoop& loop, std::string name, std::string busyAnswer,
           std::shared_ptr<PortGate> gate);
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Binds `where` (on the calling thread) and starts accepting on the loop;
  // `bound` receives the address.
  Result Start(const Endpoint& where, Accepted accepted, Endpoint& bound, std::string& error);
  // Stops accepting; loop thread.
  void Close();
  // Tries to accept again after a shortage; loop thread.
  void Resume();

 private:
  void Wait();
  void AcceptWaiting();
  void Admit(UniqueFd connection, const std::string& peer);
  // Has the oldest unfinished request that holds a place of the kind that
  // ran out give way; false when there is none.
  bool MakeRoom(const std::string& peer, PortGate::Entry why);
  void Refuse(UniqueFd connection, const std::string& peer, PortGate::Entry why);
  void Pause();

  EventLoop& loop_;
  const std::string name_;
  const std::string busyAnswer_;
  const std::shared_ptr<PortGate> gate_;
  Socket listener_;
  boost::asio::steady_timer retry_;
  Accepted accepted_;
  bool paused_ = false;
  bool short_ = false;  // the shortage has been logged
};

}  // namespace orv::service
