// Adding a mailbox account on the service.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicCreateAccount final : public LogicBase<EventCreateAccount> {
 public:
  using LogicBase::LogicBase;

  // A transport failure is reported as E_CREATE_ACCOUNT_TRANSPORT.
  void OnTransportError(Result code) override;

 private:
  Result Build(Request& request) override;
  // Success: the account is appended as sent (its identity comes with the
  // next download), config.xml is saved and the account-created mark set.
  Result Handle(const Response& response) override;
};

}  // namespace orv
