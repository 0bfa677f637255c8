#include "service/net/DescriptorLimit.h"

#include <sys/resource.h>

namespace orv::service {

std::uint64_t RaiseDescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur;
}

std::uint64_t DescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  return limit.rlim_cur;
}

std::size_t ConnectionsThatFit(std::uint64_t limit) {
  if (limit <= kReservedDescriptors + 1) return 1;
  return static_cast<std::size_t>(limit - kReservedDescriptors);
}

}  // namespace orv::service
