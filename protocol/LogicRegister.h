// Registration of a new user on the service.
#pragma once

#include "events/Events.h"
#include "events/ILogic.h"
#include "events/LogicContext.h"

namespace orv {

class LogicRegister final : public ILogic {
 public:
  LogicRegister(EventRegister& event, const LogicContext& context);
  LogicRegister(const LogicRegister&) = delete;
  LogicRegister& operator=(const LogicRegister&) = delete;

  void OnTransportError(Result code) override;
  Result BuildRequest(Request& request) override;
  // Success: session id stored, the user record takes the new name and
  // password, active and registration status become 1, config.xml and
  // local.xml are saved, engine result 0. Failure: the registration status
  // becomes 0 in memory.
  Result HandleResponse(Response& response) override;

 private:
  Result Handle(const Response& response);

  EventRegister& event_;
  LogicContext context_;
};

}  // namespace orv
