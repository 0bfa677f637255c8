// Appointments and tasks as the service's vCalendar texts: one VCALENDAR
// object that holds one VEVENT or VTODO, written, read, and compared with
// the text last exchanged with the service.
#pragma once

#include <string>
#include <string_view>

#include "pim/PimRecords.h"

namespace orv {

std::string AppointmentToCalendarText(const PimAppointment& appointment);
std::string TaskToCalendarText(const PimTask& task);

// Fill the item from `text`. False, with the item unchanged, when the text
// holds no object or does not read; absent properties leave their fields.
[[nodiscard]] bool CalendarTextToAppointment(std::string_view text, PimAppointment& appointment);
[[nodiscard]] bool CalendarTextToTask(std::string_view text, PimTask& task);

// Whether the item differs from `backup`: each property's text (empty when
// absent) against the field as the writer writes it, the recurrence by its
// type only.
bool AppointmentChangedSince(const PimAppointment& appointment, std::string_view backup);
bool TaskChangedSince(const PimTask& task, std::string_view backup);

}  // namespace orv
