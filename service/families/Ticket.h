// The user-verification ticket the client makes: the UTC date and time as
// "YYYYMMDDhhmmss" followed by a number of 3 or 4 digits (17 or 18 digits
// in all).
#pragma once

#include <cstdint>
#include <string_view>

namespace orv::service {

// Whether `ticket` has that form with a real calendar date and time;
// `utcMs` receives the time it names, in Unix milliseconds.
[[nodiscard]] bool ParseTicket(std::string_view ticket, std::int64_t& utcMs);

}  // namespace orv::service
