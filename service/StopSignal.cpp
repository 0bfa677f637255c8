#include "service/StopSignal.h"

#include <sys/eventfd.h>

#include <cstdint>

namespace orv::service {

StopSignal::StopSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void StopSignal::Raise() {
  raised_.store(true, std::memory_order_release);
  const std::uint64_t one = 1;
  // The counter is never drained, so one successful write is enough; a
  // failed write (counter full) still leaves it readable.
  const ssize_t written = ::write(fd_.Get(), &one, sizeof(one));
  (void)written;
}

}  // namespace orv::service
