// The engine's face towards the session.
#pragma once

#include "engine/IEngineObserver.h"

namespace orv {

class IEngineHandler : public IEngineObserver {};

}  // namespace orv
