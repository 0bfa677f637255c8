// The keep-alive: its answer names what changed on the service, one keyword
// per child element, and each keyword becomes a download event.
#pragma once

#include "events/IEvent.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicNoop final : public LogicBase<IEvent> {
 public:
  using LogicBase::LogicBase;

  // The engine handles a failed keep-alive itself.
  void OnTransportError(Result code) override;

 private:
  Result Build(Request& request) override;
  // Failure: engine result with the code. Success: engine result 0 and the
  // keyword's event for every keyword; engine result 0 once when the answer
  // names none.
  Result Handle(const Response& response) override;
};

}  // namespace orv
