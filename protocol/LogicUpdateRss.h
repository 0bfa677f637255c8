// Sending the set of subscribed feeds.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicUpdateRss final : public LogicBase<EventUpdateRss> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: exactly the event's feeds are marked subscribed in the
  // catalogue and rss.xml is saved. Failure: every mark stays.
  Result Handle(const Response& response) override;
};

}  // namespace orv
