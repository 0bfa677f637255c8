/*
 * Keeps the items in one map from OID to item, with every method holding the mutex for its whole
 * run. Requests that name a kind are matched against the stored item's own kind through Plain, and
 * a mismatch fails just as an unknown OID does.
 */
#include "pim/MemoryPimStore.h"

namespace orv {

namespace {

// KindOf never yields the enterprise kind, so without this folding an enterprise request would
// match no item.
PimKind Plain(PimKind kind) {
  return kind == PimKind::kEnterpriseContacts ? PimKind::kContacts : kind;
}

}  // namespace

Result MemoryPimStore::ListItems(PimKind kind, std::vector<PimOid>& oids) {
  std::lock_guard lock(mutex_);
  oids.clear();
  // The map is ordered by key, which makes the OIDs ascend without sorting.
  for (const auto& [oid, item] : items_) {
    if (KindOf(item) == Plain(kind)) oids.push_back(oid);
  }
  return S_OK;
}

Result MemoryPimStore::ReadItem(PimKind kind, PimOid oid, PimItem& item) {
  std::lock_guard lock(mutex_);
  const auto found = items_.find(oid);
  if (found == items_.end() || KindOf(found->second) != Plain(kind)) return E_FAIL;
  item = found->second;
  return S_OK;
}

Result MemoryPimStore::CreateItem(const PimItem& item, PimOid& oid) {
  std::lock_guard lock(mutex_);
  // The counter only goes up: after item 2 is deleted, the next item still gets 3.
  oid = next_++;
  items_.emplace(oid, item);
  return S_OK;
}

Result MemoryPimStore::SaveItem(PimOid oid, const PimItem& item) {
  std::lock_guard lock(mutex_);
  const auto found = items_.find(oid);
  if (found == items_.end() || KindOf(found->second) != KindOf(item)) return E_FAIL;
  found->second = item;
  return S_OK;
}

Result MemoryPimStore::DeleteItem(PimKind kind, PimOid oid) {
  std::lock_guard lock(mutex_);
  const auto found = items_.find(oid);
  if (found == items_.end() || KindOf(found->second) != Plain(kind)) return E_FAIL;
  items_.erase(found);
  return S_OK;
}

}  // namespace orv
