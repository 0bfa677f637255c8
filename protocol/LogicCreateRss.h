// Adding a feed of the user's own.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicCreateRss final : public LogicBase<EventCreateRss> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the feed, with the identity the service gave it, joins the
  // custom category subscribed, and rss.xml is saved. The service answers
  // 424 when the user's subscription limit is reached.
  Result Handle(const Response& response) override;
};

}  // namespace orv
