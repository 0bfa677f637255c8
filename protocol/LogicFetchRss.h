// Download of the RSS catalogue with the user's subscription marks.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicFetchRss final : public LogicBase<EventFetchRss> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: a copy of the answer's `response` element, renamed `rss`,
  // becomes the catalogue (the default catalogue when there is none) and
  // rss.xml is saved. Failure: the catalogue is unchanged.
  Result Handle(const Response& response) override;
};

}  // namespace orv
