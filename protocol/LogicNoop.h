// The keep-alive: its answer names what changed on the service, one keyword
// per child element, and each keyword becomes a download event.
#pragma once

#include "events/IEvent.h"
#include "events/ILogic.h"
#include "events/LogicContext.h"

namespace orv {

class LogicNoop final : public ILogic {
 public:
  LogicNoop(IEvent& event, const LogicContext& context);
  LogicNoop(const LogicNoop&) = delete;
  LogicNoop& operator=(const LogicNoop&) = delete;

  // The engine handles a failed keep-alive itself.
  void OnTransportError(Result code) override;
  Result BuildRequest(Request& request) override;
  // Failure: engine result with the code. Success: engine result 0 and the
  // keyword's event for every keyword; engine result 0 once when the answer
  // names none.
  Result HandleResponse(Response& response) override;

 private:
  Result Handle(const Response& response);

  IEvent& event_;
  LogicContext context_;
};

}  // namespace orv
