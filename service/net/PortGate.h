// The connection limits of one port: how many connections may be open at
// once, how many of them may come from one peer address, so that one peer
// cannot lock every other client out, and a place in the descriptor pool
// that the three ports share. A PortSlot is one connection's
// place; it is given back when the slot goes, on whatever object then
// serves the connection.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "service/net/ConnectionPool.h"

namespace orv::service {

class PortGate;

class PortSlot {
 public:
  PortSlot() = default;
  ~PortSlot() { Release(); }
  PortSlot(PortSlot&& other) noexcept = default;
  PortSlot& operator=(PortSlot&& other) noexcept {
    if (this != &other) {
      Release();
      gate_ = std::move(other.gate_);
      address_ = std::move(other.address_);
    }
    return *this;
  }
  PortSlot(const PortSlot&) = delete;
  PortSlot& operator=(const PortSlot&) = delete;

  void Release();
  // The gate and the peer address of the place (null once given back).
  const PortGate* Gate() const { return gate_.get(); }
  const std::string& Address() const { return address_; }

 private:
  friend class PortGate;
  PortSlot(std::shared_ptr<PortGate> gate, std::string address)
      : gate_(std::move(gate)), address_(std::move(address)) {}

  std::shared_ptr<PortGate> gate_;
  std::string address_;
};

// Used on the loop thread only.
class PortGate : public std::enable_shared_from_this<PortGate> {
 public:
  enum class Entry { kAdmitted, kPortFull, kPeerFull, kPoolFull };

  PortGate(std::size_t maxConnections, std::size_t maxPerPeer, std::shared_ptr<ConnectionPool> pool)
      : maxConnections_(maxConnections), maxPerPeer_(maxPerPeer), pool_(std::move(pool)) {}

  // Takes a place for a connection from `peer` ("127.0.0.1:5555"; the
  // address counts, not the port).
  Entry TryEnter(const std::string& peer, PortSlot& slot);
  std::size_t Active() const { return active_; }
  std::size_t MaxPerPeer() const { return maxPerPeer_; }
  const ConnectionPool& Pool() const { return *pool_; }
  // Called after a place was given back (a descriptor is free again).
  void OnRelease(std::function<void()> released) { released_ = std::move(released); }

 private:
  friend class PortSlot;
  void Leave(const std::string& address);

  const std::size_t maxConnections_;
  const std::size_t maxPerPeer_;
  const std::shared_ptr<ConnectionPool> pool_;
  std::size_t active_ = 0;
  std::unordered_map<std::string, std::size_t> perAddress_;
  std::function<void()> released_;
};

// The address part of a peer's name ("127.0.0.1:5555" -> "127.0.0.1").
std::string AddressOf(const std::string& peer);

// The default share of one peer: all but an eighth of the port's places,
// which stay for the others.
std::size_t DefaultMaxPerPeer(std::size_t maxConnections);

}  // namespace orv::service
