// Download of the service's sync settings.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicFetchSyncConfig final : public LogicBase<EventFetchSyncConfig> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: each value the answer carries replaces the stored one (the
  // local-only values stay), an account limit of 0 becomes 2, and
  // config.xml is saved.
  Result Handle(const Response& response) override;
};

}  // namespace orv
