#include "app/WorkingTime.h"

namespace orv {

bool IsWorkingTime(const SyncConfig& sync, const SystemTime& local) {
  // Bit (6 - d) stands for day d, Sunday being 0.
  const int dayBit = 6 - local.dayOfWeek;
  if (((sync.workingDays >> dayBit) & 1) == 0) return false;
  if (sync.allDay != 0) return true;
  const int minute = local.hour * 60 + local.minute;
  if (sync.startTime < sync.endTime) return sync.startTime <= minute && minute <= sync.endTime;
  return minute >= sync.startTime || minute <= sync.endTime;
}

}  // namespace orv
