// An appointment's or a task's local file: iCalendar 2.0 read and written
// with libical, as khal, todoman, vdirsyncer and CalDAV servers use it.
// Times stay floating local times; a time with a zone or in UTC is read as
// the local time it names. The recurrence pattern is an RRULE where RRULE
// can say it, else an X-ORVANTIDE-RECURRENCE property; properties and
// components the item does not use are kept when the file is written again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pim/PimRecords.h"

namespace orv {

// The first VEVENT (VTODO) of the file; false when there is none.
[[nodiscard]] bool ICalendarToPimAppointment(std::string_view text, PimAppointment& appointment);
[[nodiscard]] bool ICalendarToPimTask(std::string_view text, PimTask& task);

// The file for the item, keeping what `previous` (the file as it was, or "")
// holds beyond the item's fields; its UID, or else `uid`. `stampUnix` is
// the time of writing (DTSTAMP).
std::string PimAppointmentToICalendar(const PimAppointment& appointment, std::string_view previous,
                                      const std::string& uid, std::int64_t stampUnix);
std::string PimTaskToICalendar(const PimTask& task, std::string_view previous,
                               const std::string& uid, std::int64_t stampUnix);

}  // namespace orv
