// The PIM family (type "PIM"): each user's contacts, appointments and
// tasks, kept as the client's texts with an SID and a version, uploaded
// ("Update") and downloaded ("Fetch") by the conflict rule the request
// carries: 0 the service's copy wins, 1 the client's copy wins, 2 both are
// kept.
#pragma once

#include "platform/ResultCodes.h"
#include "service/families/MxmlCall.h"
#include "service/families/MxmlReply.h"
#include "service/families/ServiceContext.h"

namespace orv::service {

// Each `pim` element: "create" stores the text of its part as a new item;
// "modify" replaces the item unless the service changed it since the
// client's version (then rule 1 still replaces it, rule 0 keeps the
// service's copy, rule 2 keeps it and stores the client's text as a new
// item); "delete" removes it. The answer pairs each element's OID with its
// SID and version; a "modify" that did not replace echoes the client's.
Result HandleUpdatePim(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);

// Every item the client does not list comes as "create"; a listed one whose
// version differs comes as "modify", except that with `modified` set rule 1
// leaves it to the client and rule 2 sends it as "create" (the client then
// keeps both).
Result HandleFetchPim(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);

}  // namespace orv::service
