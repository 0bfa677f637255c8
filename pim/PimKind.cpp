/*
 * Converts kinds from their numbers and to their mapping names through plain switches, in which
 * the enterprise kind takes the return after the switch.
 */
#include "pim/PimKind.h"

namespace orv {

std::optional<PimKind> PimKindFromNumber(int number) {
  // The range is checked before the cast, so 3 gives enterprise contacts and 4 or -1 gives none. A
  // new kind needs the bound raised.
  if (number < 0 || number > 3) return std::nullopt;
  return static_cast<PimKind>(number);
}

std::string_view MappingElementName(PimKind kind) {
  switch (kind) {
    case PimKind::kContacts:
      return "contact";
    case PimKind::kAppointments:
      return "calendar";
    case PimKind::kTasks:
      return "task";
    case PimKind::kEnterpriseContacts:
      break;
  }
  return "econtact";
}

std::string_view MappingFileName(PimKind kind) {
  switch (kind) {
    case PimKind::kContacts:
      return "contact.xml";
    case PimKind::kAppointments:
      return "calendar.xml";
    case PimKind::kTasks:
      return "task.xml";
    case PimKind::kEnterpriseContacts:
      break;
  }
  return "econtact.xml";
}

}  // namespace orv
