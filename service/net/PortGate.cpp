#include "service/net/PortGate.h"

namespace orv::service {
std::string AddressOf(const std::string& peer) { return peer.substr(0, peer.rfind(':')); }

void PortSlot::Release() {
  if (!gate_) return;
  const std::shared_ptr<PortGate> gate = std::move(gate_);
  gate_.reset();
  gate->Leave(address_);
}

PortGate::Entry PortGate::TryEnter(const std::string& peer, PortSlot& slot) {
  if (active_ >= maxConnections_) return Entry::kPortFull;
  std::string address = AddressOf(peer);
  const auto found = perAddress_.find(address);
  if (found != perAddress_.end() && found->second >= maxPerPeer_) return Entry::kPeerFull;
  if (!pool_->TryTake()) return Entry::kPoolFull;
  ++perAddress_[address];
  ++active_;
  slot = PortSlot(shared_from_this(), std::move(address));
  return Entry::kAdmitted;
}

void PortGate::Leave(const std::string& address) {
  --active_;
  pool_->Give();
  const auto found = perAddress_.find(address);
  if (found != perAddress_.end() && --found->second == 0) perAddress_.erase(found);
  if (released_) released_();
}

std::size_t DefaultMaxPerPeer(std::size_t maxConnections) {
  return maxConnections - maxConnections / 8;
}

}  // namespace orv::service
