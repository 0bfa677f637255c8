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
  std::int64_t idleMs = 30000;  // longest silence before a request's first byte
  // The whole head must be there this long after its first byte, however
  // the bytes trickle in.
  std::int64_t headMs = 10000;
  // After a grace time from the end of the head, the body must have come
  // at this many bytes a second at least (a slow mobile link does far more).
  std::size_t minBodyBytesPerSecond = 1024;
  std::int64_t bodyGraceMs = 10000;
  std::int64_t requestMs = 120000;  // longest time for one whole request
};

}  // namespace orv::service
