#include "service/net/UnfinishedRequests.h"

#include "service/net/Connection.h"

namespace orv::service {

UnfinishedRequests::Place UnfinishedRequests::Add(Connection* connection) {
  return requests_.insert(requests_.end(), connection);
}

void UnfinishedRequests::Remove(Place place) {
  if (place != requests_.end()) requests_.erase(place);
}

bool UnfinishedRequests::MakeRoom(const std::function<bool(const Connection&)>& fits) {
  for (Connection* each : requests_) {
    if (!fits(*each)) continue;
    each->GiveWay();  // removes it from the list
    return true;
  }
  return false;
}

}  // namespace orv::service
