// Download of the public mailbox services that can be added by identity.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicFetchMailBox final : public LogicBase<EventFetchMailBox> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the answer's mailboxes replace the public mailbox list. Nothing
  // is saved.
  Result Handle(const Response& response) override;
};

}  // namespace orv
