// Bounds on what one HTTP client may send and how long it may take.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv::service {

struct HttpLimits {
  std::size_t maxRequestLine = 4096;
  std::size_t maxHeadBytes = 16384;  // request line and header lines together
  std::size_t maxHeaders = 64;
  std::size_t maxBodyBytes = 16 * 1024 * 1024;
  std::int64_t idleMs = 30000;      // longest silence while a request is read
  std::int64_t requestMs = 120000;  // longest time for one whole request
};

}  // namespace orv::service
