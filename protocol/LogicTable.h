// How an operation family tells the factory which classes it has. Each
// family keeps one table of entries in its own unit, returned by a function
// `std::span<const LogicEntry> XxxLogics()`; the factory's list of tables in
// LogicFactory.cpp names it, so adding a family touches that one place.
#pragma once

#include <cstdint>
#include <memory>

#include "events/IEvent.h"
#include "events/ILogic.h"
#include "protocol/LogicContext.h"

namespace orv {

// Makes the operation for the event, or null when the event is not of the
// class the operation expects.
using LogicMaker = std::unique_ptr<ILogic> (*)(IEvent& event, const LogicContext& context);

// An entry for every operation of its category.
constexpr std::int32_t kAnyOperation = -1;

struct LogicEntry {
  std::int32_t category;
  std::int32_t operation;  // or kAnyOperation
  LogicMaker make;
};

// The maker of an operation class whose constructor takes its event class.
template <class Logic, class Event>
std::unique_ptr<ILogic> MakeLogic(IEvent& event, const LogicContext& context) {
  auto* typed = dynamic_cast<Event*>(&event);
  if (typed == nullptr) return nullptr;
  return std::make_unique<Logic>(*typed, context);
}

}  // namespace orv
