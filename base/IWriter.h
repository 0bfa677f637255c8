#pragma once

#include "platform/ResultCodes.h"

namespace orv {

class IWriter {
 public:
  virtual ~IWriter() = default;
  // Returns the number of bytes taken, a negative value on failure.
  virtual int Write(const void* buffer, int length) = 0;
  // 0, or a failure code after a failure.
  virtual Result Status() = 0;
};

}  // namespace orv
