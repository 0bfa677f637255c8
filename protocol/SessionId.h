// Taking the session identifier from a login or registration answer.
#pragma once

#include <tinyxml2.h>

#include "config/Settings.h"

namespace orv {

// The text of `response`/`sessionid` replaces the session identifier (a
// missing element gives the empty one). An identifier longer than
// kSessionIdMaxLength is cut there and the cut is logged, never the id. An
// identifier with characters that a cookie value cannot hold is refused
// (logged, the identifier becomes empty). Returns whether a usable
// identifier was stored: an answer without one opens no session.
[[nodiscard]] bool StoreSessionId(Settings& settings, const tinyxml2::XMLDocument& response);

}  // namespace orv
