// Download of the news-flash subscription.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicFetchNewsFlash final : public LogicBase<EventFetchNewsFlash> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the weather (identity 1) and hot news (identity 2) values the
  // answer carries replace the stored ones; config.xml is saved.
  Result Handle(const Response& response) override;
};

}  // namespace orv
