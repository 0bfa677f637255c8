// Registration of a new user on the service.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicRegister final : public LogicBase<EventRegister> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: session id stored, the user record takes the new name and
  // password, active and registration status become 1, config.xml and
  // local.xml are saved, engine result 0. Failure, also an answer without a
  // usable session id (E_WRONG_RESPONSE): the registration status becomes
  // 0 in memory.
  Result Handle(const Response& response) override;
};

}  // namespace orv
