// The PIM family: the upload of the handset's new, changed and deleted
// contacts, appointments or tasks and the download of the service's
// (category 5). Each operation makes its own helper and mapping for the
// event's kind when it builds its request.
#pragma once

#include <memory>
#include <span>

#include "events/Events.h"
#include "pim/PimMapping.h"
#include "protocol/LogicBase.h"
#include "protocol/LogicTable.h"
#include "protocol/pim/PimHelper.h"

namespace orv {

// The family's table, for the factory.
std::span<const LogicEntry> PimLogics();

// Upload of what changed on the handset since the last synchronisation.
class LogicUpdatePim final : public LogicBase<EventUpdatePim> {
 public:
  using LogicBase::LogicBase;

 private:
  // A "create" per unmapped item and a "modify" per changed mapped item,
  // each with its text as a binary part; a "delete" per mapped item that is
  // gone. Enterprise contacts are never uploaded. A store that cannot be
  // listed abandons the request, so that nothing is sent as deleted.
  Result Build(Request& request) override;
  // Success: backups and the mapping follow each answered element, the
  // mapping is saved, the sent count stored; then the download follows
  // (priority 5) or the result is reported.
  Result Handle(const Response& response) override;

  std::unique_ptr<PimHelper> helper_;
  std::unique_ptr<PimMapping> mapping_;
};

// Download of what changed on the service.
class LogicFetchPim final : public LogicBase<EventFetchPim> {
 public:
  using LogicBase::LogicBase;

 private:
  // Prunes the mapping of items gone from the handset (saved at once), then
  // lists each remaining pairing, with whether the item changed when the
  // conflict rule is not 0.
  Result Build(Request& request) override;
  // Success: "create" makes a new item (with rule 2 an existing pairing for
  // the SID is dropped first, its item kept); "modify" replaces the mapped
  // item by a new one with a new OID. The mapping is saved and the received
  // count stored.
  Result Handle(const Response& response) override;

  std::unique_ptr<PimHelper> helper_;
  std::unique_ptr<PimMapping> mapping_;
};

}  // namespace orv
