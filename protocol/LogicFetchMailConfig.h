// Lookup of the server settings for a mail address.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicFetchMailConfig final : public LogicBase<EventFetchMailConfig> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the answer's settings become the mail-server proposal that the
  // account screen reads. Nothing is saved.
  Result Handle(const Response& response) override;
};

}  // namespace orv
