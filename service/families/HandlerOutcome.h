// How a request handler ends other than with success: a request that breaks
// the protocol, a request the service refuses, and the notice with which a
// change reaches the user's clients.
#pragma once

#include <string>
#include <string_view>

#include "platform/ResultCodes.h"
#include "service/families/MxmlCall.h"
#include "service/families/ServiceContext.h"

namespace orv::service {

// "Operation [Type]", e.g. "Create Account", for log lines.
std::string CallName(const MxmlCall& call);

// A missing element or attribute: one fault line naming it; returns 400.
Result Breach(ServiceContext& context, const MxmlCall& call, std::string_view what);

// A value or state the service does not accept: an info line with the
// call, `who` and why (never a secret); returns `code`.
Result Refuse(ServiceContext& context, const MxmlCall& call, std::string_view who,
              std::string_view why, Result code);

// Makes `keyword` pending for the user and wakes the user's push tunnels.
// The change it tells of stands even when this fails; the failure is
// logged.
void Announce(ServiceContext& context, const std::string& user, const char* keyword);

}  // namespace orv::service
