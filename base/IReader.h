#pragma once

#include <cstddef>

#include "platform/ResultCodes.h"

namespace orv {

class IReader {
 public:
  virtual ~IReader() = default;
  // Copies at most `length` bytes; returns their number, 0 when no more data
  // is available, a negative value on failure.
  virtual int Read(void* buffer, int length) = 0;
  // 0, or a failure code after a failure.
  virtual Result Status() = 0;
};

}  // namespace orv
