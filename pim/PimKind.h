// The kinds of personal-information items and the names each kind goes by.
#pragma once

#include <optional>
#include <string_view>

namespace orv {

// The numbers are the ones the events, the settings and the files carry.
enum class PimKind { kContacts = 0, kAppointments = 1, kTasks = 2, kEnterpriseContacts = 3 };

// The kind for an event's or a setting's number; none for any other number.
std::optional<PimKind> PimKindFromNumber(int number);

// The element name of a mapping entry ("contact", "calendar", "task",
// "econtact") and the mapping file's name ("contact.xml", ...).
std::string_view MappingElementName(PimKind kind);
std::string_view MappingFileName(PimKind kind);

}  // namespace orv
