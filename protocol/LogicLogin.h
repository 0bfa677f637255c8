// Login: sends the user name and password, keeps the session identifier.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicLogin final : public LogicBase<EventLogin> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: session id stored, engine result 0. An answer without a
  // usable session id fails with E_WRONG_RESPONSE. Rejected user (404 to
  // 406): the active status is cleared and local.xml saved. A login that
  // completes a registration sets the active and registration status on
  // success (local.xml saved, the save's result to the screen) and reports
  // a failure as 403.
  Result Handle(const Response& response) override;
  // The result of saving local.xml.
  Result CompleteRegistration();
};

}  // namespace orv
