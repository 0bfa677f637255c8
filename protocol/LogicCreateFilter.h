// Adding a sender address to the black or white list.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicCreateFilter final : public LogicBase<EventCreateFilter> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the filter, with the identity the service gave it, is appended
  // and filter.xml saved. The service answers 414 for an address it lists
  // already.
  Result Handle(const Response& response) override;
};

}  // namespace orv
