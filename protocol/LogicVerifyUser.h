// Verification of the user by the one-time ticket sent by SMS.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicVerifyUser final : public LogicBase<EventVerifyUser> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Logs and reports the result; nothing is stored.
  Result Handle(const Response& response) override;
};

}  // namespace orv
