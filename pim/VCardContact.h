// A contact's local file: vCard 3.0 as khard, vdirsyncer and CardDAV
// servers use it. Every field has a property (standard ones where vCard has
// them, X- properties for the rest); lines the contact does not use are kept
// when the file is written again.
#pragma once

#include <string>
#include <string_view>

#include "pim/PimRecords.h"

namespace orv {

// The contact of the file's first card; false when it holds none. Line
// breaks of texts become CR LF, as the item store keeps them.
[[nodiscard]] bool VCardToPimContact(std::string_view text, PimContact& contact);

// The file for `contact`: the lines of `previous` (the file as it was, or
// "") that no field of the contact took are kept, in their order; UID is
// `previous`'s or else `uid`.
std::string PimContactToVCard(const PimContact& contact, std::string_view previous,
                              const std::string& uid);

}  // namespace orv
