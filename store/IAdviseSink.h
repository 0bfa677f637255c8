// The receiver of a store's change notifications.
#pragma once

#include <vector>

#include "platform/ResultCodes.h"
#include "store/Notification.h"

namespace orv {

class IAdviseSink {
 public:
  virtual ~IAdviseSink() = default;
  // The notifications of one change, in order. Runs on the thread that runs
  // the message loop given to Advise, never after Unadvise has returned.
  // Returns 0, or the first failure of the batch.
  virtual Result OnNotify(const std::vector<Notification>& notifications) = 0;
};

}  // namespace orv
