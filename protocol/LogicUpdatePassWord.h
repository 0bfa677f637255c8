// Change of the user's password on the service.
#pragma once

#include "events/Events.h"
#include "events/ILogic.h"
#include "events/LogicContext.h"

namespace orv {

class LogicUpdatePassWord final : public ILogic {
 public:
  LogicUpdatePassWord(EventUpdatePassWord& event, const LogicContext& context);
  LogicUpdatePassWord(const LogicUpdatePassWord&) = delete;
  LogicUpdatePassWord& operator=(const LogicUpdatePassWord&) = delete;

  void OnTransportError(Result code) override;
  Result BuildRequest(Request& request) override;
  // Success: the user record takes the new password and config.xml is saved.
  Result HandleResponse(Response& response) override;

 private:
  Result Handle(const Response& response);

  EventUpdatePassWord& event_;
  LogicContext context_;
};

}  // namespace orv
