// The engine's face towards posters and operation objects.
#pragma once

#include "events/IEventReporter.h"

namespace orv {

class IEventHandler : public IEventReporter {};

}  // namespace orv
