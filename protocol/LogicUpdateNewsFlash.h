// Change of the news-flash subscription.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicUpdateNewsFlash final : public LogicBase<EventUpdateNewsFlash> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the event's subscription replaces the stored one and
  // config.xml is saved. Failure: nothing changes.
  Result Handle(const Response& response) override;
};

}  // namespace orv
