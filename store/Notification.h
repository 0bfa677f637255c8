// What the store tells an advise sink about one changed object.
#pragma once

#include <cstdint>
#include <vector>

#include "store/EntryId.h"
#include "store/PropTags.h"

namespace orv {

struct Notification {
  std::uint32_t eventType = 0;   // fnevObjectCreated, ...Deleted, ...Modified, ...Moved, ...Copied
  std::uint32_t objectType = 0;  // MAPI_MESSAGE or MAPI_FOLDER
  EntryId entryId;
  EntryId parentId;  // the folder that holds the object now (for a deletion: held it)
  // Moved and copied: the folder it came from; empty when it came from
  // outside the store (a message that another program put into a folder).
  EntryId oldParentId;
  // Modified: the properties whose values changed (their number is what
  // the handset's interface calls the changed-property count).
  std::vector<PropTag> changedProperties;

  bool operator==(const Notification&) const = default;
};

}  // namespace orv
