// Changing a mailbox account, or making it the default one.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicUpdateAccount final : public LogicBase<EventUpdateAccount> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the account replaces the one with its identity (with the
  // set-default flag every copy, and every other account loses its default
  // mark); config.xml is saved.
  Result Handle(const Response& response) override;
};

}  // namespace orv
