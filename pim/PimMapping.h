// The pairing of the handset's items with the service's: one XML file per
// kind in the program directory, an ordered list of OID, SID and version.
#pragma once

#include <list>
#include <string>

#include "pim/PimKind.h"
#include "platform/ResultCodes.h"

namespace orv {

// Three texts kept exactly as received or produced.
struct PimMappingEntry {
  std::string oid;
  std::string sid;
  std::string version;

  bool operator==(const PimMappingEntry&) const = default;
};

using PimMappingList = std::list<PimMappingEntry>;

class PimMapping {
 public:
  // `directory` ends in "/" and holds the kind's file.
  PimMapping(PimKind kind, std::string directory);

  // Reads the kind's file into the list (emptied first). False, with the list
  // empty, when the file is missing, unreadable or does not parse. The root's
  // name is ignored; every child named by the kind is an entry, and a missing
  // OID, SID or Version child gives an empty field.
  [[nodiscard]] bool LoadMapping();
  // Replaces the kind's file with the whole list. S_OK or E_FAIL (the old
  // file then stays whole).
  [[nodiscard]] Result SaveMapping() const;

  // The first entry with exactly this SID, or null.
  const PimMappingEntry* FindBySid(const std::string& sid) const;
  // Removes the first entry with this SID; E_FAIL when there is none.
  [[nodiscard]] Result RemoveBySid(const std::string& sid);
  void AppendEntry(PimMappingEntry entry);
  // Removes the first entry with the new entry's SID, then appends it.
  void ReplaceBySid(PimMappingEntry entry);
  // Reads econtact.xml of the same directory into `list`, by the rules of
  // LoadMapping.
  [[nodiscard]] bool LoadEnterpriseInto(PimMappingList& list) const;

  // The list in order; callers iterate it and erase the entry under their
  // cursor.
  PimMappingList& Entries() { return entries_; }
  const PimMappingList& Entries() const { return entries_; }
  PimKind Kind() const { return kind_; }

 private:
  PimKind kind_;
  std::string directory_;
  PimMappingList entries_;
};

}  // namespace orv
