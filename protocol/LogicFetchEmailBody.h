// Fetching the rest of a body that the user asked for.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicFetchEmailBody final : public LogicBase<EventFetchEmailBody> {
 public:
  using LogicBase::LogicBase;

  // Nothing: the user asks again.
  void OnTransportError(Result code) override;

 private:
  Result Build(Request& request) override;
  // Success: the writer appends the text. No log entry, no screen message.
  Result Handle(const Response& response) override;
};

}  // namespace orv
