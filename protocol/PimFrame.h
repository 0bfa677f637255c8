// What the two PIM operations share: the request frame, the helper and
// mapping of the event's kind, and the counts they store.
#pragma once

#include <memory>
#include <vector>

#include "events/Request.h"
#include "pim/PimMapping.h"
#include "protocol/LogicContext.h"
#include "protocol/pim/PimHelper.h"

namespace orv {

// The helper and the mapping of `kind` (0 contacts, 1 appointments, 2
// tasks), the mapping loaded (a missing file is an empty mapping). False
// for any other kind.
[[nodiscard]] bool OpenPim(const LogicContext& context, std::int32_t kind,
                           std::unique_ptr<PimHelper>& helper,
                           std::unique_ptr<PimMapping>& mapping);

// The typed envelope, then <pimtype value="Contact|Calendar|Task"> and
// <synctype value=...>, which is returned (null when nothing was written).
tinyxml2::XMLElement* WritePimFrame(Request& request, std::int32_t category, std::int32_t operation,
                                    PimKind kind, std::int32_t syncType);

// Stores `count` as the kind's sent or received count, when the settings
// hold counts.
void StorePimCount(Settings& settings, PimKind kind, bool sent, std::int32_t count);

}  // namespace orv
