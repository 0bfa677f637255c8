// Taking what the service offers beyond the basic protocol from a login or
// registration answer: `response/extensions`, which a service without
// these offers never sends.
#pragma once

#include <tinyxml2.h>

#include "config/Settings.h"

namespace orv {

// Replaces the settings' ServiceExtensions with what `response` announces:
// `messageid="1"` (a send request may carry the mail's Message-ID),
// `headers="1"` (the `email` element carries Message-ID, In-Reply-To,
// References, Reply-To, List-Id, List-Post and the attachments' types, both
// ways) and `requestlimit` (the largest request it takes, in bytes). Without the
// element nothing is offered.
void StoreServiceExtensions(Settings& settings, const tinyxml2::XMLDocument& response);

}  // namespace orv
