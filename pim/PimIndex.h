// The SQLite index beside the vdir tree: each item file's OID. OIDs count
// up and are never given again, also after their item is gone. Used under
// the store's lock.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "pim/IPimStore.h"

namespace orv {

struct IndexedItem {
  PimOid oid = 0;
  PimKind kind = PimKind::kContacts;
  std::string name;  // the file's name in its kind's folder
};

class PimIndex {
 public:
  PimIndex() = default;
  ~PimIndex();
  PimIndex(const PimIndex&) = delete;
  PimIndex& operator=(const PimIndex&) = delete;

  // Opens or creates the database at `path`. E_FAIL when it cannot.
  [[nodiscard]] Result Open(const std::string& path);
  // The items of `kind`, ascending by OID.
  [[nodiscard]] Result Items(PimKind kind, std::vector<IndexedItem>& items);
  [[nodiscard]] Result Find(PimOid oid, IndexedItem& item);
  // Gives the file a new OID.
  [[nodiscard]] Result Insert(PimKind kind, const std::string& name, PimOid& oid);
  [[nodiscard]] Result Remove(PimOid oid);
  // The file `name` of `kind` gets an OID unless it has one.
  [[nodiscard]] Result InsertIfMissing(PimKind kind, const std::string& name);
  // Forgets the file `name` of `kind`, if it is indexed.
  [[nodiscard]] Result RemoveName(PimKind kind, const std::string& name);

 private:
  [[nodiscard]] Result Run(const char* sql);
  sqlite3* db_ = nullptr;
};

}  // namespace orv
