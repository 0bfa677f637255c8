#pragma once

#include <memory>

#include "events/IEvent.h"
#include "events/ILogic.h"

namespace orv {

class ILogicFactory {
 public:
  virtual ~ILogicFactory() = default;
  // A new operation object for the event (which it borrows), or null when
  // the event's (category, operation) pair has none.
  virtual std::unique_ptr<ILogic> CreateLogic(IEvent& event) = 0;
};

}  // namespace orv
