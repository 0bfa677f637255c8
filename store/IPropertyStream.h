// A property opened as a stream: a message's body, an attachment's data.
// Commit makes what was written the property's value; without it the
// writes may be lost. A stream is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ResultCodes.h"

namespace orv {

enum class StreamAccess {
  kRead,          // the property must exist; Write fails
  kModify,        // the property must exist; reads and writes start at 0
  kCreateModify,  // as kModify, and a missing property starts empty
};

enum class SeekOrigin { kBegin, kCurrent, kEnd };

class IPropertyStream {
 public:
  virtual ~IPropertyStream() = default;
  // Copies at most `size` bytes from the position; `read` = 0 at the end.
  virtual Result Read(void* buffer, std::size_t size, std::size_t& read) = 0;
  // Writes at the position (extending the value as needed).
  virtual Result Write(const void* data, std::size_t size, std::size_t& written) = 0;
  virtual Result Seek(std::int64_t offset, SeekOrigin origin, std::uint64_t& position) = 0;
  // Makes what was written the property's value (durable where the store
  // keeps the property in a file of its own).
  virtual Result Commit() = 0;
};

}  // namespace orv
