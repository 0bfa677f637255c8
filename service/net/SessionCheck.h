// The session check of every request that needs one: the cookie
// "JSESSIONID=" must name a live session of a user whose state allows
// working.
#pragma once

#include <string>

#include "platform/ResultCodes.h"
#include "service/families/MxmlCall.h"
#include "service/families/ServiceContext.h"
#include "service/net/HttpRequest.h"

namespace orv::service {

// The JSESSIONID value among the request's Cookie headers. False when
// there is none.
[[nodiscard]] bool FindSessionCookie(const HttpRequest& request, std::string& id);

// Sets `call.user` and returns 0 for a live session; 407 for a missing,
// unknown or expired one; 406 when the user may not work; a negative code
// when the store fails.
Result Authenticate(ServiceContext& context, const HttpRequest& request, MxmlCall& call);

}  // namespace orv::service
