#include "service/Wakeup.h"

#include <sys/eventfd.h>

#include <cstdint>

namespace orv::service {

Wakeup::Wakeup() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void Wakeup::Notify() {
  const std::uint64_t one = 1;
  const ssize_t written = ::write(fd_.Get(), &one, sizeof(one));
  (void)written;  // a full counter is still readable
}

void Wakeup::Drain() {
  std::uint64_t count = 0;
  const ssize_t got = ::read(fd_.Get(), &count, sizeof(count));
  (void)got;  // nothing to drain is fine
}

}  // namespace orv::service
