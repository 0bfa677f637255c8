// Refresh of the mailbox accounts' states. Nobody waits for it.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicFetchAccountStatus final : public LogicBase<EventFetchAccountStatus> {
 public:
  using LogicBase::LogicBase;

  // Nobody waits for the status refresh.
  void OnTransportError(Result code) override;

 private:
  Result Build(Request& request) override;
  // Success: each named account takes its status; an identity the list
  // does not hold is skipped with a log line; config.xml is saved once.
  Result Handle(const Response& response) override;
};

}  // namespace orv
