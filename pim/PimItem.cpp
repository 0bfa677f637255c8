/*
 * Ties the alternatives of the PimItem variant to the kinds: KindOf and EmptyItem agree except for
 * enterprise contacts, which become plain contacts and are reported as such.
 */
#include "pim/IPimStore.h"

namespace orv {

PimKind KindOf(const PimItem& item) {
  if (std::holds_alternative<PimAppointment>(item)) return PimKind::kAppointments;
  if (std::holds_alternative<PimTask>(item)) return PimKind::kTasks;
  return PimKind::kContacts;
}

PimItem EmptyItem(PimKind kind) {
  switch (kind) {
    case PimKind::kAppointments:
      return PimAppointment{};
    case PimKind::kTasks:
      return PimTask{};
    case PimKind::kContacts:
    case PimKind::kEnterpriseContacts:
      break;
  }
  return PimContact{};
}

}  // namespace orv
