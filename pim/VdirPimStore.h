// The item store on a vdir tree, the layout khard, khal, todoman and
// vdirsyncer use: ROOT/contacts/UID.vcf (vCard 3.0), ROOT/calendar/UID.ics
// and ROOT/tasks/UID.ics (iCalendar 2.0), one item per file, with the OIDs
// in an SQLite index. Files other programs add, change or delete are found
// by a scan when the store opens and by inotify while it is open (a full
// scan before each call where inotify is not available). Safe to call from
// several threads.
#pragma once

#include <mutex>
#include <string>

#include "pim/IPimStore.h"
#include "pim/PimIndex.h"

namespace orv {

class VdirPimStore final : public IPimStore {
 public:
  // `root` (ending in "/") holds the three folders, `indexPath` the index.
  VdirPimStore(std::string root, std::string indexPath);
  ~VdirPimStore() override;
  VdirPimStore(const VdirPimStore&) = delete;
  VdirPimStore& operator=(const VdirPimStore&) = delete;

  // Creates what is missing, opens the index and scans the tree. Every
  // other call fails with E_FAIL until this has succeeded.
  [[nodiscard]] Result Open();

  Result ListItems(PimKind kind, std::vector<PimOid>& oids) override;
  Result ReadItem(PimKind kind, PimOid oid, PimItem& item) override;
  Result CreateItem(const PimItem& item, PimOid& oid) override;
  Result SaveItem(PimOid oid, const PimItem& item) override;
  Result DeleteItem(PimKind kind, PimOid oid) override;

  // The folder of a kind, ending in "/".
  std::string Folder(PimKind kind) const;

 private:
  [[nodiscard]] Result Scan(PimKind kind);
  [[nodiscard]] Result TakeChanges();
  [[nodiscard]] Result Path(PimKind kind, PimOid oid, std::string& path);

  std::string root_;
  std::string indexPath_;
  std::mutex mutex_;
  PimIndex index_;
  bool open_ = false;
  int inotify_ = -1;
  int watches_[3] = {-1, -1, -1};
};

}  // namespace orv
