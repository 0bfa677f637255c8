// The list of mail the service holds for the client: one new-mail fetch per
// listed mail.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicListEmail final : public LogicBase<EventListEmail> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: an EventFetchNewEmail of priority 1 per `message` (RSS when its
  // `mtype` is 2), then the count to the waiting screen. Failure: the code
  // to the waiting screen (the main window's "receive mail" command waits
  // for it); no log entry.
  Result Handle(const Response& response) override;
};

}  // namespace orv
