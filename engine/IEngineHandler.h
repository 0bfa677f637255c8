// The engine's face towards the session.
#pragma once

#include "transport/IEngineObserver.h"

namespace orv {

class IEngineHandler : public IEngineObserver {};

}  // namespace orv
