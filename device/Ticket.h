// The user-verification ticket: the current UTC date and time and a number
// from the C library's generator seeded with a counter, so that two tickets
// made within one second differ.
#pragma once

#include <string>

namespace orv {

// "YYYYMMDDhhmmss" followed by the number (3 or 4 digits): 17 or 18
// characters. Safe from any thread.
std::string MakeTicket();

}  // namespace orv
