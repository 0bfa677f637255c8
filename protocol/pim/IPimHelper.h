// The PIM operations' access to the item store: one helper per kind lists
// the items, tells which changed since they were last agreed with the
// service, exports and creates items as the service's texts, and keeps a
// backup copy of each synchronised item's text in "PIMBackup".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pim/IPimStore.h"
#include "platform/ResultCodes.h"

namespace orv {

class IPimHelper {
 public:
  virtual ~IPimHelper() = default;

  // Reads the OID of every item of the kind, in the store's order. An
  // unreachable store gives an empty list and E_FAIL.
  [[nodiscard]] virtual Result LoadItemIds() = 0;
  virtual const std::vector<PimOid>& ItemIds() const = 0;
  // Whether the item differs from its backup copy; false without one.
  virtual bool ItemChanged(const std::string& oid) = 0;
  [[nodiscard]] virtual Result DeleteItem(const std::string& oid) = 0;
  // Writes the item's text as its backup copy, replacing an older one.
  [[nodiscard]] virtual Result SaveBackup(const std::string& oid) = 0;
  [[nodiscard]] virtual Result DeleteBackup(const std::string& oid) = 0;
  // Creates an item from a received text, which becomes its backup copy;
  // an empty or unreadable text gives an empty item. `oid` receives the new
  // OID in decimal.
  [[nodiscard]] virtual Result CreateItemFromData(std::string_view data, std::string& oid) = 0;
  // The item's text, by way of "temp.vcf" in the backup folder.
  [[nodiscard]] virtual Result ExportItem(const std::string& oid, std::string& data) = 0;
};

}  // namespace orv
