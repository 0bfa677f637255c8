// The time text of an SMS that is backed up.
#pragma once

#include <string>

#include "platform/Time.h"

namespace orv {

// `utc` written as "Wed,1 Oct 2008 03:04:05 -0800" for a zone `biasMinutes`
// behind UTC (local = UTC - bias), h = bias / 60 in whole hours: the clock
// shows UTC + h hours and the zone is the sign of h with its size, so the
// text names the instant `utc` and ParseMailTime gives it back unchanged.
std::string FormatSmsTime(FileTime utc, int biasMinutes);

}  // namespace orv
