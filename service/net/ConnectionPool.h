// The descriptors that the connections of all three ports share: one pool,
// so that a busy port can use what the idle ones leave, and the process
// never accepts more connections than its descriptor limit holds. Loop
// thread only.
#pragma once

#include <cstddef>

namespace orv::service {

class ConnectionPool {
 public:
  explicit ConnectionPool(std::size_t capacity) : capacity_(capacity) {}
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  // Takes a place; false when every place is taken.
  [[nodiscard]] bool TryTake() {
    if (used_ >= capacity_) return false;
    ++used_;
    return true;
  }
  void Give() { --used_; }
  std::size_t Capacity() const { return capacity_; }
  std::size_t Used() const { return used_; }

 private:
  const std::size_t capacity_;
  std::size_t used_ = 0;
};

}  // namespace orv::service
