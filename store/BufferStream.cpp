/*
 * Keeps a property's bytes in memory and reads, writes and seeks at one shared position. Writes
 * change only the copy until Commit passes all of it to the callback; an empty callback makes the
 * stream read-only.
 */
#include "store/BufferStream.h"

#include <algorithm>
#include <cstring>

namespace orv {

bool SeekTarget(std::uint64_t current, std::uint64_t size, std::int64_t offset, SeekOrigin origin,
                std::uint64_t& target) {
  const std::uint64_t base = origin == SeekOrigin::kBegin     ? 0
                             : origin == SeekOrigin::kCurrent ? current
                                                              : size;
  if (offset < 0 && static_cast<std::uint64_t>(-offset) > base) return false;
  // A negative offset wraps in unsigned arithmetic to the right sum: base 10 and offset -3 give 7.
  // The target may also lie past the end.
  target = base + offset;
  return true;
}

Result BufferStream::Read(void* buffer, std::size_t size, std::size_t& read) {
  // At or past the end this yields 0 bytes and still S_OK.
  read = position_ < content_.size() ? std::min(size, content_.size() - position_) : 0;
  if (read > 0) std::memcpy(buffer, content_.data() + position_, read);
  position_ += read;
  return S_OK;
}

Result BufferStream::Write(const void* data, std::size_t size, std::size_t& written) {
  written = 0;
  if (!commit_) return E_ACCESSDENIED;
  // A write past the end fills the gap with zeros: 3 bytes, position 5 and size 2 give 7 bytes.
  if (position_ + size > content_.size()) content_.resize(position_ + size);
  if (size > 0) std::memcpy(content_.data() + position_, data, size);
  position_ += size;
  written = size;
  return S_OK;
}

Result BufferStream::Seek(std::int64_t offset, SeekOrigin origin, std::uint64_t& position) {
  std::uint64_t target = 0;
  if (!SeekTarget(position_, content_.size(), offset, origin, target)) return E_INVALIDARG;
  position_ = static_cast<std::size_t>(target);
  position = target;
  return S_OK;
}

Result BufferStream::Commit() { return commit_ ? commit_(content_) : E_ACCESSDENIED; }

}  // namespace orv
