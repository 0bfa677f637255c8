#pragma once

#include "platform/ResultCodes.h"

namespace orv {

class IMutex {
 public:
  virtual ~IMutex() = default;
  virtual Result Create() = 0;
  // timeoutMs < 0 waits without limit. 0 when acquired, 1460 on time-out.
  virtual Result Lock(int timeoutMs) = 0;
  virtual Result Unlock() = 0;
};

}  // namespace orv
