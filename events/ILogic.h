#pragma once

#include "events/Request.h"
#include "events/Response.h"
#include "platform/ResultCodes.h"

namespace orv {

// One protocol operation for one attempt at one event. The engine calls
// BuildRequest once, then at most one of HandleResponse and
// OnTransportError, then destroys the object.
class ILogic {
 public:
  virtual ~ILogic() = default;
  virtual void OnTransportError(Result code) = 0;
  // 0: send the request; anything else abandons the operation.
  virtual Result BuildRequest(Request& request) = 0;
  // Returns the result code it acted on (0 on success).
  virtual Result HandleResponse(Response& response) = 0;
};

}  // namespace orv
