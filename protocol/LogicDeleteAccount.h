// Removing a mailbox account.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicDeleteAccount final : public LogicBase<EventDeleteAccount> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the account leaves the list; when none of the rest is the
  // default the first becomes it, and with two or more left the list is
  // downloaded again. config.xml is saved.
  Result Handle(const Response& response) override;
};

}  // namespace orv
