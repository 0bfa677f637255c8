// The error report: the client's log.txt, as it is at the moment it is
// read, with the user's description, uploaded to the service.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicErrorReport final : public LogicBase<EventErrorReport> {
 public:
  using LogicBase::LogicBase;

 private:
  // The log travels as binary part 1; a missing or unreadable log gives an
  // empty part.
  Result Build(Request& request) override;
  // Logs and reports the result; nothing is stored.
  Result Handle(const Response& response) override;
};

}  // namespace orv
