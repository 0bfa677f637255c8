// Whether a moment lies in the user's working time: a working day and, unless
// the service works all day, between the start and the end of the working
// day (a window across midnight when the start is not before the end).
#pragma once

#include "config/Settings.h"
#include "platform/Time.h"

namespace orv {

// `local` is the local date and time. The day and the minute are both taken
// from it, so that just after local midnight the new day's bit counts.
bool IsWorkingTime(const SyncConfig& sync, const SystemTime& local);

}  // namespace orv
