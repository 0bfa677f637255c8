// The user-verification ticket: the current UTC date and time and a number
// from the C library's generator seeded with a counter, so that two tickets
// made within one second differ.
#pragma once

#include <string>

#include "platform/Time.h"

namespace orv {

// "YYYYMMDDhhmmss" of `utc` followed by `number` (0..9999, at least three
// digits): 17 or 18 characters.
std::string FormatTicket(const SystemTime& utc, int number);

// The ticket of now, with the generator's next number. Safe from any
// thread.
std::string MakeTicket();

}  // namespace orv
