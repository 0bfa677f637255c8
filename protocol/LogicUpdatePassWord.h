// Change of the user's password on the service.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicUpdatePassWord final : public LogicBase<EventUpdatePassWord> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the user record takes the new password and config.xml is saved.
  Result Handle(const Response& response) override;
};

}  // namespace orv
