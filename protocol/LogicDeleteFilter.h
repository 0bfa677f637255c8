// Removing a sender filter.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicDeleteFilter final : public LogicBase<EventDeleteFilter> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the filter leaves the list and filter.xml is saved.
  Result Handle(const Response& response) override;
};

}  // namespace orv
