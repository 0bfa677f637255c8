// How an operation tells the waiting screen how its event ended.
#pragma once

#include <cstdint>

#include "events/IEvent.h"
#include "platform/ResultCodes.h"

namespace orv {

// Posts UM_REQUEST_DONE (wParam = code, lParam 0) to the event's window. A
// login without a window reports UM_LOGIN_RESULT to the main window instead,
// except a success once the main window has handled its first login result.
// Any other event without a window reports nothing.
void ReportResult(const IEvent& event, Result code);
// Posts UM_REQUEST_DONE with lParam = count to the event's window, if any.
void ReportCount(const IEvent& event, Result code, std::int32_t count);

// Process-wide: set by the main window once it has handled a login result,
// so later successful logins without a window stay quiet.
void SetFirstLoginResultHandled(bool handled);
bool FirstLoginResultHandled();

}  // namespace orv
