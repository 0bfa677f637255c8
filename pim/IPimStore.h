// The item store the client synchronises: contacts, appointments and tasks,
// each known by a numeric OID that stays the same while the item lives and
// is never given to another item.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "pim/PimKind.h"
#include "pim/PimRecords.h"
#include "platform/ResultCodes.h"

namespace orv {

using PimItem = std::variant<PimContact, PimAppointment, PimTask>;
using PimOid = std::uint32_t;

// The kind an item is of (contacts, appointments or tasks).
PimKind KindOf(const PimItem& item);
// A new, empty item of `kind` (enterprise contacts are contacts).
PimItem EmptyItem(PimKind kind);

class IPimStore {
 public:
  virtual ~IPimStore() = default;

  // The OIDs of every item of `kind`, ascending. E_FAIL when the store
  // cannot be read (the list is then empty).
  [[nodiscard]] virtual Result ListItems(PimKind kind, std::vector<PimOid>& oids) = 0;
  // E_FAIL when no item of that kind has the OID or it cannot be read.
  [[nodiscard]] virtual Result ReadItem(PimKind kind, PimOid oid, PimItem& item) = 0;
  // Adds the item and gives its new OID.
  [[nodiscard]] virtual Result CreateItem(const PimItem& item, PimOid& oid) = 0;
  // Replaces the fields of an existing item of the same kind.
  [[nodiscard]] virtual Result SaveItem(PimOid oid, const PimItem& item) = 0;
  [[nodiscard]] virtual Result DeleteItem(PimKind kind, PimOid oid) = 0;
};

}  // namespace orv
