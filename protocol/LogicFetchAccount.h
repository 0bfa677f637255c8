// Download of the user's mailbox accounts.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicFetchAccount final : public LogicBase<EventFetchAccount> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the answer's accounts replace the list, config.xml is saved and
  // an open account list refreshes after a creation. Failure: nothing
  // changes.
  Result Handle(const Response& response) override;
};

}  // namespace orv
