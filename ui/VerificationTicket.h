// The ticket of the user verification: the UTC date and time, then a
// pseudo-random part.
#pragma once

#include <string>

#include "platform/Time.h"

namespace orv {

// "%04d%02d%02d%02d%02d%02d%03d": year, month, day, hour, minute, second and
// `randomPart` (0..9999, at least three digits): 17 or 18 characters.
std::string FormatTicket(const SystemTime& utc, int randomPart);

// The next ticket at the clock's current UTC time. Each call advances the
// ticket counter (kept below 10000) and draws the random part from a
// generator seeded with it, so two tickets of the same second differ. Only
// the user-interface thread calls it.
std::string MakeTicket();

}  // namespace orv
