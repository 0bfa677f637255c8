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
  // local.xml are saved, engine result 0. Failure: the registration status
  // becomes 0 in memory. An answer without a usable session id fails with
  // E_WRONG_RESPONSE but keeps the user record (config.xml saved). A 403 for
  // the name and password of the stored user record posts a login with them
  // that completes the registration, instead of reporting the 403.
  Result Handle(const Response& response) override;
  bool LogInAsStoredUser();
};

}  // namespace orv
