// The HTTP requests still being read, oldest first. When a port, a peer or
// the descriptors have no place left for a new connection, the oldest
// unfinished request that holds a fitting place gives way, so that clients
// that trickle their bytes cannot keep everyone else out. Loop thread only.
#pragma once

#include <functional>
#include <list>

namespace orv::service {

class Connection;

class UnfinishedRequests {
 public:
  using Place = std::list<Connection*>::iterator;

  UnfinishedRequests() = default;
  UnfinishedRequests(const UnfinishedRequests&) = delete;
  UnfinishedRequests& operator=(const UnfinishedRequests&) = delete;

  // Adds `connection` as the newest; it stays borrowed until Remove.
  Place Add(Connection* connection);
  void Remove(Place place);
  Place None() { return requests_.end(); }
  // Makes the oldest request for which `fits` holds give way (it closes
  // and gives its place back); false when there is none.
  [[nodiscard]] bool MakeRoom(const std::function<bool(const Connection&)>& fits);

 private:
  std::list<Connection*> requests_;
};

}  // namespace orv::service
