#pragma once

#include <memory>
#include <string_view>

#include "events/IEvent.h"
#include "events/IEventReporter.h"

namespace orv {

// Posts an event whose poster has no one to tell when it is refused (an
// operation's follow-up, a timer's check): a refusal is logged as `what`
// followed by the code, and the event is gone.
void PostOrLog(IEventReporter& reporter, std::unique_ptr<IEvent> event, std::string_view what);

}  // namespace orv
