// An in-memory first-in-first-out byte queue in blocks of a fixed size.
// Writing appends blocks as needed; reading frees each block as soon as it
// has been read, so a large body never needs one contiguous allocation and
// never lives in memory twice.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/IStream.h"

namespace orv {

class StreamBuffer final : public IStream {
 public:
  // `blockSize` bytes per block (the client uses 1024 and 2048). The first
  // block is allocated here; when that fails Status() is E_FAIL.
  explicit StreamBuffer(int blockSize);
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;

  // Copies up to `length` unread bytes out; 0 when nothing is unread.
  int Read(void* buffer, int length) override;
  // Appends all `length` bytes and returns `length`; E_FAIL when a block
  // cannot be allocated (the bytes taken before that stay in the buffer).
  int Write(const void* buffer, int length) override;
  Result Status() override { return status_; }

  // Number of unread bytes; 64-bit, since a body may pass 2 GiB.
  std::int64_t size() const;

 private:
  [[nodiscard]] bool AppendBlock();
  int ReadFromLastBlock(std::uint8_t* out, int length);

  const int blockSize_;
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;  // blocks before readBlock_ are freed
  std::size_t readBlock_ = 0;
  int readOffset_ = 0;
  int writeOffset_ = 0;  // within the last block, always < blockSize_
  Result status_ = S_OK;
};

}  // namespace orv
