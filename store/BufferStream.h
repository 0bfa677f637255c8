// A property stream over a copy of the property's bytes; Commit hands the
// bytes back to the owner of the property.
#pragma once

#include <functional>

#include "store/IPropertyStream.h"
#include "store/PropValue.h"

namespace orv {

class BufferStream final : public IPropertyStream {
 public:
  using CommitFunction = std::function<Result(const Bytes& content)>;

  // A stream without `commit` is read-only (Write and Commit fail).
  BufferStream(Bytes content, CommitFunction commit)
      : content_(std::move(content)), commit_(std::move(commit)) {}

  Result Read(void* buffer, std::size_t size, std::size_t& read) override;
  Result Write(const void* data, std::size_t size, std::size_t& written) override;
  Result Seek(std::int64_t offset, SeekOrigin origin, std::uint64_t& position) override;
  Result Commit() override;

 private:
  Bytes content_;
  CommitFunction commit_;
  std::size_t position_ = 0;
};

// The new position for a seek within a value of `size` bytes; false when it
// would fall before the start.
[[nodiscard]] bool SeekTarget(std::uint64_t current, std::uint64_t size, std::int64_t offset,
                              SeekOrigin origin, std::uint64_t& target);

}  // namespace orv
