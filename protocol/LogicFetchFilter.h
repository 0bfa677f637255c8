// Download of the sender filter list.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicFetchFilter final : public LogicBase<EventFetchFilter> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the answer's filters replace the list and filter.xml is saved.
  Result Handle(const Response& response) override;
};

}  // namespace orv
