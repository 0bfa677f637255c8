// The process's descriptor limit, and how many connections of the three
// ports together fit in it: each connection takes one descriptor (the proxy
// hands its connections over without a second one), besides a fixed
// reserve for the standard streams, the database and its journal, the
// logs, the listeners, the event loop and the wake-ups.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv::service {

constexpr std::uint64_t kReservedDescriptors = 32;

// Raises the soft limit to the hard limit; returns the soft limit in force.
std::uint64_t RaiseDescriptorLimit();
// The soft limit in force.
std::uint64_t DescriptorLimit();
// The most connections of all ports together that `limit` descriptors
// hold (at least 1).
std::size_t ConnectionsThatFit(std::uint64_t limit);

}  // namespace orv::service
