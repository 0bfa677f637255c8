// The table of every operation the service answers, keyed by the family's
// `type` value (empty for the session family, whose requests have no
// `type` element) and the `operation` name. A new family adds its rows to
// the table in Routes.cpp and its handlers in a file of its own.
#pragma once

#include <string_view>

#include "platform/ResultCodes.h"
#include "service/families/MxmlCall.h"
#include "service/families/MxmlReply.h"
#include "service/families/ServiceContext.h"

namespace orv::service {

// Returns the result for `errorcode`: 0 or a service code (403, 404, ...).
// A negative value is a failure of the service itself (store, memory); the
// request is then answered with HTTP 500 and the reply is discarded.
using Handler = Result (*)(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);

enum class Access {
  kOpen,     // no session: Login, Register
  kSession,  // needs "Cookie: JSESSIONID=" with a live session (else 407)
};

struct Route {
  std::string_view type;
  std::string_view operation;
  Access access;
  Handler handler;
};

// The route for the pair, or null when the service has no such operation.
const Route* FindRoute(std::string_view type, std::string_view operation);

}  // namespace orv::service
