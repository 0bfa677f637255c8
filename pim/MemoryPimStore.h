// The item store in memory, for tests: items per kind under OIDs counted
// from 1. Safe to call from several threads.
#pragma once

#include <map>
#include <mutex>

#include "pim/IPimStore.h"

namespace orv {

class MemoryPimStore final : public IPimStore {
 public:
  Result ListItems(PimKind kind, std::vector<PimOid>& oids) override;
  Result ReadItem(PimKind kind, PimOid oid, PimItem& item) override;
  Result CreateItem(const PimItem& item, PimOid& oid) override;
  Result SaveItem(PimOid oid, const PimItem& item) override;
  Result DeleteItem(PimKind kind, PimOid oid) override;

 private:
  std::mutex mutex_;
  std::map<PimOid, PimItem> items_;
  PimOid next_ = 1;
};

}  // namespace orv
