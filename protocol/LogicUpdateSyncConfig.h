// Upload of the edited sync settings.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicUpdateSyncConfig final : public LogicBase<EventUpdateSyncConfig> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the event's settings, the local-only values included, replace
  // the stored ones and config.xml is saved. Failure: nothing changes.
  Result Handle(const Response& response) override;
};

}  // namespace orv
