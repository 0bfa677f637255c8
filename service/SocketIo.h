// Reads and writes on non-blocking sockets with a deadline on the process
// clock and a stop signal, so that no connection can hold a thread for
// longer than its limit and every wait ends when the service stops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "service/StopSignal.h"

namespace orv::service {

enum class IoStatus { kOk, kClosed, kTimeout, kStopped, kFailed };

constexpr std::int64_t kNoDeadline = INT64_MAX;

// Waits until `fd` is ready for `events` (POLLIN, POLLOUT), `stop` is raised
// or Clock().SteadyMs() reaches `deadlineMs`. A closed or failed peer counts
// as ready; the following read or write reports it.
IoStatus WaitReady(int fd, short events, const StopSignal& stop, std::int64_t deadlineMs);

// Reads what is available, waiting for at least one byte. kClosed when the
// peer has closed its side; `got` is the number of bytes on kOk.
IoStatus ReadSome(int fd, char* buffer, std::size_t capacity, std::size_t& got,
                  const StopSignal& stop, std::int64_t deadlineMs);

// Writes all of `data` or reports why not.
IoStatus WriteAll(int fd, std::string_view data, const StopSignal& stop, std::int64_t deadlineMs);

}  // namespace orv::service
