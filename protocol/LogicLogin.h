// Login: sends the user name and password, keeps the session identifier.
#pragma once

#include "events/Events.h"
#include "events/ILogic.h"
#include "events/LogicContext.h"

namespace orv {

class LogicLogin final : public ILogic {
 public:
  LogicLogin(EventLogin& event, const LogicContext& context);
  LogicLogin(const LogicLogin&) = delete;
  LogicLogin& operator=(const LogicLogin&) = delete;

  void OnTransportError(Result code) override;
  Result BuildRequest(Request& request) override;
  // Success: session id stored, engine result 0. Rejected user (404 to
  // 406): the active status is cleared and local.xml saved.
  Result HandleResponse(Response& response) override;

 private:
  Result Handle(const Response& response);

  EventLogin& event_;
  LogicContext context_;
};

}  // namespace orv
