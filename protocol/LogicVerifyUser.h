// Verification of the user by the one-time ticket sent by SMS.
#pragma once

#include "events/Events.h"
#include "events/ILogic.h"
#include "events/LogicContext.h"

namespace orv {

class LogicVerifyUser final : public ILogic {
 public:
  // Needs nothing from the context; the signature is the factory's.
  LogicVerifyUser(EventVerifyUser& event, const LogicContext& context);
  LogicVerifyUser(const LogicVerifyUser&) = delete;
  LogicVerifyUser& operator=(const LogicVerifyUser&) = delete;

  void OnTransportError(Result code) override;
  Result BuildRequest(Request& request) override;
  // Logs and reports the result; nothing is stored.
  Result HandleResponse(Response& response) override;

 private:
  EventVerifyUser& event_;
};

}  // namespace orv
