// IPimHelper over an IPimStore: items become the service's texts through
// the card conversions; backup copies are "PIMBackup/OID.vcf" (contacts) or
// ".vcs" (appointments, tasks) in the program directory.
#pragma once

#include "protocol/pim/IPimHelper.h"

namespace orv {

// The backup folder's name in the program directory.
inline constexpr char kPimBackupFolderName[] = "PIMBackup";

class PimHelper final : public IPimHelper {
 public:
  // `store` is borrowed (null: the store cannot be reached, and every item
  // operation fails with E_FAIL); `programDirectory` ends in "/".
  PimHelper(IPimStore* store, PimKind kind, std::string programDirectory);

  Result LoadItemIds() override;
  const std::vector<PimOid>& ItemIds() const override { return oids_; }
  bool ItemChanged(const std::string& oid) override;
  Result DeleteItem(const std::string& oid) override;
  Result SaveBackup(const std::string& oid) override;
  Result DeleteBackup(const std::string& oid) override;
  Result CreateItemFromData(std::string_view data, std::string& oid) override;
  Result ExportItem(const std::string& oid, std::string& data) override;

 private:
  std::string BackupPath(const std::string& oid) const;
  [[nodiscard]] Result ItemText(PimOid oid, std::string& text);
  [[nodiscard]] bool EnsureFolder() const;

  IPimStore* store_;
  PimKind kind_;
  std::string folder_;
  std::vector<PimOid> oids_;
};

// The OID of a decimal text, as the mapping files and documents carry it.
PimOid OidFromText(const std::string& text);

}  // namespace orv
