#include "service/net/TunnelServer.h"

#include <memory>
#include <unordered_set>

#include "service/net/TunnelPeer.h"

namespace orv::service {

void TunnelServer::Adopt(Socket socket, std::string peer, PortSlot slot, std::string received) {
  auto tunnel = std::make_shared<TunnelPeer>(loop_, *this, std::move(socket), std::move(peer),
                                             std::move(slot));
  tunnel->Begin(std::move(received));
}

void TunnelServer::Deliver(const std::vector<Notice>& notices) {
  for (const Notice& notice : notices) {
    std::vector<std::shared_ptr<Connection>> tunnels;
    const auto range = byUser_.equal_range(notice.user);
    for (auto it = range.first; it != range.second; ++it) {
      tunnels.push_back(it->second->shared_from_this());
    }
    for (const std::shared_ptr<Connection>& tunnel : tunnels) {
      static_cast<TunnelPeer&>(*tunnel).SendLine(notice.keyword);
    }
  }
}

void TunnelServer::EndSessions(const std::vector<std::string>& digests) {
  const std::unordered_set<std::string> gone(digests.begin(), digests.end());
  std::vector<std::shared_ptr<Connection>> ending;
  for (const auto& [user, peer] : byUser_) {
    if (gone.count(peer->Digest()) != 0) ending.push_back(peer->shared_from_this());
  }
  for (const std::shared_ptr<Connection>& tunnel : ending) {
    static_cast<TunnelPeer&>(*tunnel).EndWith("ERROR");
  }
}

void TunnelServer::Opened(TunnelPeer& peer) {
  byUser_.emplace(peer.User(), &peer);
  open_.store(byUser_.size(), std::memory_order_release);
}

void TunnelServer::Forget(TunnelPeer& peer) {
  const auto range = byUser_.equal_range(peer.User());
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == &peer) {
      byUser_.erase(it);
      break;
    }
  }
  open_.store(byUser_.size(), std::memory_order_release);
}

}  // namespace orv::service
