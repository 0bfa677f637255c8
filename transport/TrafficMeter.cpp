/*
 * Adds both directions' bytes to the shared statistics under one settings lock.
 */
#include "transport/TrafficMeter.h"

namespace orv {

void TrafficMeter::Add(std::uint64_t in, std::uint64_t out) {
  auto s = settings_.Lock();
  s->statistics.fluxIn += in;
  s->statistics.fluxOut += out;
}

}  // namespace orv
