// Changing a sender filter.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicUpdateFilter final : public LogicBase<EventUpdateFilter> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the filter with the event's identity takes its values;
  // filter.xml and config.xml are saved.
  Result Handle(const Response& response) override;
};

}  // namespace orv
