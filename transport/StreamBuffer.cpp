#include "transport/StreamBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace orv {

StreamBuffer::StreamBuffer(int blockSize) : blockSize_(blockSize > 0 ? blockSize : 1) {
  if (!AppendBlock()) status_ = E_FAIL;
}

std::int64_t StreamBuffer::size() const {
  if (blocks_.empty()) return 0;
  const auto full = static_cast<std::int64_t>(blocks_.size() - readBlock_ - 1);
  return std::int64_t{blockSize_} * full + writeOffset_ - readOffset_;
}

// Drops the freed blocks in front of the read block, then appends one.
bool StreamBuffer::AppendBlock() {
  try {
    if (readBlock_ > 0) {
      blocks_.erase(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(readBlock_));
      readBlock_ = 0;
    }
    blocks_.push_back(std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(blockSize_)));
  } catch (const std::bad_alloc&) {
    return false;
  }
  writeOffset_ = 0;
  return true;
}

int StreamBuffer::Write(const void* buffer, int length) {
  if (length < 0 || (length > 0 && buffer == nullptr)) return E_FAIL;
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  int left = length;
  // A full last block (write offset = B) is only left behind by a failed
  // allocation; the next write tries to append again.
  while (left > 0 || blocks_.empty() || writeOffset_ == blockSize_) {
    if ((blocks_.empty() || writeOffset_ == blockSize_) && !AppendBlock()) {
      status_ = E_FAIL;
      return E_FAIL;
    }
    const int part = std::min(left, blockSize_ - writeOffset_);
    if (part == 0) continue;
    std::memcpy(blocks_.back().get() + writeOffset_, in, static_cast<std::size_t>(part));
    in += part;
    left -= part;
    writeOffset_ += part;
  }
  return length;
}

int StreamBuffer::ReadFromLastBlock(std::uint8_t* out, int length) {
  const int count = std::min(length, writeOffset_ - readOffset_);
  std::memcpy(out, blocks_[readBlock_].get() + readOffset_, static_cast<std::size_t>(count));
  readOffset_ += count;
  if (readOffset_ == writeOffset_) {
    readOffset_ = 0;  // the single block is reused from its start
    writeOffset_ = 0;
  }
  return count;
}

int StreamBuffer::Read(void* buffer, int length) {
  if (length <= 0 || buffer == nullptr || size() == 0) return 0;
  auto* out = static_cast<std::uint8_t*>(buffer);
  int total = 0;
  while (total < length && size() > 0) {
    if (readBlock_ + 1 == blocks_.size()) {
      total += ReadFromLastBlock(out + total, length - total);
      break;
    }
    const int part = std::min(length - total, blockSize_ - readOffset_);
    std::memcpy(out + total, blocks_[readBlock_].get() + readOffset_,
                static_cast<std::size_t>(part));
    total += part;
    readOffset_ += part;
    if (readOffset_ == blockSize_) {
      blocks_[readBlock_].reset();  // read to its end: free it now
      ++readBlock_;
      readOffset_ = 0;
    }
  }
  return total;
}

}  // namespace orv
